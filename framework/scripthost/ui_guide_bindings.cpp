// The script's side of the tutorial guide and the world touch router: the components are
// found on a scene object (or, for TapColMgr, as the singleton) and driven through their ids.

#include <mono/metadata/object.h>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/ui/guide/circle_shader_controller.h"
#include "framework/ui/guide/event_penetrate.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/global_objs.h"
#include "framework/ui/guide/guide_mask_bhv.h"
#include "framework/ui/guide/new_guide.h"
#include "framework/ui/guide/tap_col_mgr.h"

using engine::script::RegisterInternalCall;

namespace {

// Looks up the scene object by its id and returns the component as a plain pointer. It has no
// guard of its own, so it belongs inside a guarded lambda, as in ComponentOf.
template <class T>
T* Of(int32_t sceneObjectId) {
  return ScriptObjects::Get<engine::SceneObject>(sceneObjectId)->GetComponent<T>();
}
// The component T on a scene object, handed to the script; 0 when there is none.
template <class T>
int32_t ComponentOf(int32_t sceneObjectId, int32_t* kind) {
  // The lookup sits inside the lambda together with the hand-over, because anything left outside
  // it would run without the guard.
  return GuardEngineCall([&] { return HandToScript(Of<T>(sceneObjectId), kind); });
}
// For arguments the script may leave out: id 0 becomes a null pointer and ScriptObjects is not
// asked. Ids that must name an object go straight to ScriptObjects::Get instead.
template <class T>
T* OrNull(int32_t id) {
  return id == 0 ? nullptr : ScriptObjects::Get<T>(id);
}

// Reads the shared static canvas, so no object id is needed; the id is the return value and the
// kind goes out through the pointer.
int32_t GetCanvas(int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(GlobalObjs::s_canvas.Get(), kind); });
}
// Replaces the canvas that GetCanvas hands out; canvasId 0 stores null and so clears it.
void SetCanvas(int32_t canvasId) {
  GuardEngineCall([&] { GlobalObjs::s_canvas = OrNull<engine::ui::Canvas>(canvasId); });
}

// The mask itself must exist, but targetId 0 is allowed and reaches the mask's DoGuide as null.
void DoGuide(int32_t id, int32_t targetId) {
  GuardEngineCall([&] { ScriptObjects::Get<GuideMaskBhv>(id)->DoGuide(OrNull<engine::SceneObject>(targetId)); });
}
// The target is read from its reference on each call, so the script sees the current one and not
// one remembered from DoGuide.
int32_t GuideMaskTarget(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<GuideMaskBhv>(id)->target.Get(), kind); });
}
// which: 0 diameter, 1 current.
float GuideMaskRadius(int32_t id, int32_t which) {
  return GuardEngineCall([&] {
    const GuideMaskBhv* mask = ScriptObjects::Get<GuideMaskBhv>(id);
    // Only 0 selects diameter; every other value falls through to current, so 2 gives the same
    // answer as 1.
    return which == 0 ? mask->diameter : mask->current;
  });
}
// Needs a canvas but no mask or circle instance, which lets one function serve two script classes.
// The canvas is dereferenced, so its id goes through Get and not OrNull. The result is written
// through out rather than returned.
void WorldToCanvasPos(int32_t canvasId, const engine::Vector3* world, engine::Vector2* out) {
  GuardEngineCall([&] { *out = GuideMaskBhv::WordToCanvasPos(*ScriptObjects::Get<engine::ui::Canvas>(canvasId), *world); });
}

int32_t PermeateTarget(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<EventPermeate>(id)->target.Get(), kind); });
}

void ChangeTarget(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<CircleShaderController>(id)->ChangeTarget(); });
}
int32_t CircleCurrentIndex(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<CircleShaderController>(id)->currentIndex; });
}
int32_t CircleTarget(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(ScriptObjects::Get<CircleShaderController>(id)->Target.Get(), kind); });
}
// Replaces the whole target list. A null array and an empty one both end in an empty list.
void CircleSetTargets(int32_t id, MonoArray* imageIds) {
  GuardEngineCall([&] {
    auto* circle = ScriptObjects::Get<CircleShaderController>(id);
    // The new list is built apart from the component, so an exception during an id lookup leaves
    // the old Targets whole.
    std::vector<engine::Ref<engine::ui::Image>> targets;
    const uintptr_t count = imageIds == nullptr ? 0 : mono_array_length(imageIds);
    // The elements are read as raw 32-bit values, so the managed array must hold ints. Id 0 adds a
    // null entry and is not skipped, which keeps positions aligned: ids 5, 0, 9 give three targets
    // with the middle one null.
    for (uintptr_t i = 0; i < count; ++i) targets.emplace_back(OrNull<engine::ui::Image>(mono_array_get(imageIds, int32_t, i)));
    // Only the list is swapped here; currentIndex and Target are not touched by this function, and
    // moving on is a separate ChangeTarget call.
    circle->Targets = std::move(targets);
  });
}

// imageId 0 with hasFilter: a filter without an image (catches everywhere); !hasFilter unsets it.
void PenetrateSetImageFilter(int32_t id, MonoBoolean hasFilter, int32_t imageId) {
  GuardEngineCall([&] {
    auto* penetrate = ScriptObjects::Get<EventPenetrate>(id);
    // Tested before imageId is looked at, so an id passed along with a false hasFilter is ignored
    // and never looked up.
    if (!hasFilter) {
      penetrate->SetTargetFilter(nullptr);
      return;
    }
    // The image is resolved once, when the filter is set; id 0 still installs a filter, unlike the
    // branch above.
    penetrate->SetTargetFilter(EventPenetrate::ImageFilter(OrNull<engine::ui::Image>(imageId)));
  });
}
// The point comes in by pointer and is only read. The second argument is fixed to null, so the
// script has no way to supply one.
MonoBoolean PenetrateIsRaycastLocationValid(int32_t id, const engine::Vector2* screenPoint) {
  return GuardEngineCall([&] { return ScriptObjects::Get<EventPenetrate>(id)->IsRaycastLocationValid(*screenPoint, nullptr); });
}

void GuidClick(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<NewGuide>(id)->OnGuidClick(); });
}
// This flag crosses as a 32-bit integer, while the other yes/no answers here use MonoBoolean; the
// managed declaration has to match that width.
int32_t NewGuideIsFirstTime(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<NewGuide>(id)->isFirstTime; });
}

// Takes no scene object id, since the object comes from the singleton; the id it returns is what
// the other Tap functions expect.
int32_t TapInstance(int32_t* kind) {
  return GuardEngineCall([&] { return HandToScript(TapColMgr::Instance(), kind); });
}
MonoBoolean TapIsClickUI(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<TapColMgr>(id)->IsClickUI(); });
}
// objectId 0 is passed on as a null object, while id must name the TapColMgr itself.
void TapClickAction(int32_t id, int32_t objectId) {
  GuardEngineCall([&] { ScriptObjects::Get<TapColMgr>(id)->ClickAction(OrNull<engine::SceneObject>(objectId)); });
}
int32_t TapMoveLock(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<TapColMgr>(id)->moveLock; });
}
// which: 0 startPos, 1 endPos, 2 diff.
void TapVector(int32_t id, int32_t which, engine::Vector2* out) {
  GuardEngineCall([&] {
    // The pointer is used only within this call; the chosen vector is copied to out. Any value of
    // which other than 0 or 1 selects diff.
    const TapColMgr* tap = ScriptObjects::Get<TapColMgr>(id);
    *out = which == 0 ? tap->startPos : which == 1 ? tap->endPos : tap->diff;
  });
}

}  // namespace

// Ties each managed method name to its native function. The casts drop the signatures, so the
// compiler cannot notice a mismatch: a changed parameter or return type must be changed in the
// managed declaration too. A name has to be registered before the script first calls it.
void RegisterUiGuideBindings() {
  // Vector2 values are read and written through raw pointers into managed memory, so padding or an
  // extra field would shift or overrun them.
  static_assert(sizeof(engine::Vector2) == 2 * sizeof(float), "Ondrel.Engine.Vector2 crosses as two floats");
  // Each OfNative entry is its own instantiation of ComponentOf, so a further component type needs
  // only another line like this.
  RegisterInternalCall("Ondrel.Engine.UI.Canvas::OfNative", reinterpret_cast<const void*>(&ComponentOf<engine::ui::Canvas>));
  RegisterInternalCall("GlobalObjs::GetCanvas", reinterpret_cast<const void*>(&GetCanvas));
  RegisterInternalCall("GlobalObjs::SetCanvas", reinterpret_cast<const void*>(&SetCanvas));
  RegisterInternalCall("GuideMaskBhv::OfNative", reinterpret_cast<const void*>(&ComponentOf<GuideMaskBhv>));
  RegisterInternalCall("GuideMaskBhv::DoGuideNative", reinterpret_cast<const void*>(&DoGuide));
  RegisterInternalCall("GuideMaskBhv::GetTarget", reinterpret_cast<const void*>(&GuideMaskTarget));
  RegisterInternalCall("GuideMaskBhv::GetRadius", reinterpret_cast<const void*>(&GuideMaskRadius));
  RegisterInternalCall("GuideMaskBhv::WorldToCanvas", reinterpret_cast<const void*>(&WorldToCanvasPos));
  RegisterInternalCall("EventPermeate::OfNative", reinterpret_cast<const void*>(&ComponentOf<EventPermeate>));
  RegisterInternalCall("EventPermeate::GetTarget", reinterpret_cast<const void*>(&PermeateTarget));
  RegisterInternalCall("CircleShaderController::OfNative", reinterpret_cast<const void*>(&ComponentOf<CircleShaderController>));
  RegisterInternalCall("CircleShaderController::ChangeTargetNative", reinterpret_cast<const void*>(&ChangeTarget));
  RegisterInternalCall("CircleShaderController::GetCurrentIndex", reinterpret_cast<const void*>(&CircleCurrentIndex));
  RegisterInternalCall("CircleShaderController::GetTarget", reinterpret_cast<const void*>(&CircleTarget));
  RegisterInternalCall("CircleShaderController::SetTargets", reinterpret_cast<const void*>(&CircleSetTargets));
  // The same native function as for GuideMaskBhv::WorldToCanvas, so a change to it affects both
  // script classes.
  RegisterInternalCall("CircleShaderController::WorldToCanvas", reinterpret_cast<const void*>(&WorldToCanvasPos));
  RegisterInternalCall("EventPenetrate::OfNative", reinterpret_cast<const void*>(&ComponentOf<EventPenetrate>));
  RegisterInternalCall("EventPenetrate::SetImageFilter", reinterpret_cast<const void*>(&PenetrateSetImageFilter));
  RegisterInternalCall("EventPenetrate::IsValidNative", reinterpret_cast<const void*>(&PenetrateIsRaycastLocationValid));
  RegisterInternalCall("NewGuide::OfNative", reinterpret_cast<const void*>(&ComponentOf<NewGuide>));
  RegisterInternalCall("NewGuide::OnGuidClickNative", reinterpret_cast<const void*>(&GuidClick));
  RegisterInternalCall("NewGuide::GetIsFirstTime", reinterpret_cast<const void*>(&NewGuideIsFirstTime));
  RegisterInternalCall("TapColMgr::InstanceNative", reinterpret_cast<const void*>(&TapInstance));
  RegisterInternalCall("TapColMgr::IsClickUINative", reinterpret_cast<const void*>(&TapIsClickUI));
  RegisterInternalCall("TapColMgr::ClickActionNative", reinterpret_cast<const void*>(&TapClickAction));
  RegisterInternalCall("TapColMgr::GetMoveLock", reinterpret_cast<const void*>(&TapMoveLock));
  RegisterInternalCall("TapColMgr::GetVector", reinterpret_cast<const void*>(&TapVector));
}
