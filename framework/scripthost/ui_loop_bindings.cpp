// Views for the script: the script creates a loop list on a scene object with its own item
// filler, starts it with data of its own (held through GC handles, opaque to the native list)
// and hears the end of the data. The filler and the end callback live on the managed side in
// one LoopListScript object that the list's native filler holds and calls back.

#include <mono/metadata/object.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/script/internal_call.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"
#include "framework/ui/loop_list/views.h"

using engine::script::ManagedObject;
using engine::script::RegisterInternalCall;
using engine::script::Value;

namespace {

class ScriptLoopData : public LoopData {
 public:
  explicit ScriptLoopData(ManagedObject object) : object(std::move(object)) {}
  ManagedObject object;
};

// The list's filler: forwards each fill and the end of the data to the script. Script failures
// are caught here and logged, so the list's own state (already updated) stays consistent.
class ScriptLoopFiller : public engine::Behaviour, public ISetLoopDataItem {
 public:
  ManagedObject script;  // the managed LoopListScript
  engine::script::ScriptMethod setData;
  engine::script::ScriptMethod moveDataEnd;

  void SetData(engine::SceneObject& item, const LoopDataRef& data) override {
    const auto* held = dynamic_cast<const ScriptLoopData*>(data.get());
    int32_t kind = 0;
    const int32_t id = HandToScript(&item, &kind);
    const Value args[] = {id, kind, held ? Value(held->object) : Value()};
    Report("SetData", setData.Invoke(script, args));
  }
  void MoveDataEnd() { Report("onMoveDataEnd", moveDataEnd.Invoke(script, {})); }

 private:
  void Report(const char* what, const engine::script::CallResult& result) const {
    if (!result.Ok())
      GameLogger::LogError(std::string("Views: the script's ") + what + " failed on '" + GetSceneObject()->Path() +
                           "': " + result.Error()->Text());
  }
};

const engine::script::Domain& HostDomain() {
  const auto& domain = HotFixMgr::Instance()->appdomain;
  if (!domain) throw std::logic_error("no script domain");
  return *domain;
}

std::vector<LoopDataRef> DataOf(MonoArray* datas) {
  std::vector<LoopDataRef> items;
  if (datas == nullptr) return items;
  const auto life = HostDomain().Life();
  const uintptr_t count = mono_array_length(datas);
  items.reserve(count);
  for (uintptr_t i = 0; i < count; ++i) {
    MonoObject* element = mono_array_get(datas, MonoObject*, i);
    // A null element stays null, so the data window reports it by its index.
    items.push_back(element ? std::make_shared<ScriptLoopData>(ManagedObject::Hold(element, life)) : nullptr);
  }
  return items;
}

int32_t Create(int32_t sceneObjectId, MonoObject* script, int32_t* kind) {
  return GuardEngineCall([&]() -> int32_t {
    engine::SceneObject* object = ScriptObjects::Get<engine::SceneObject>(sceneObjectId);
    if (script == nullptr) throw std::invalid_argument("Views.Create needs an item filler");
    if (object->GetComponent<Views>()) throw std::invalid_argument("'" + object->Path() + "' already has a Views");
    const engine::script::Domain& domain = HostDomain();
    auto type = domain.FindType("LoopListScript");
    if (!type) throw std::logic_error(type.Error());
    auto* filler = object->AddComponent<ScriptLoopFiller>();
    filler->script = ManagedObject::Hold(script, domain.Life());
    filler->setData = type->FindMethod("SetData", 3);
    filler->moveDataEnd = type->FindMethod("MoveDataEnd", 0);
    Views* views = object->AddComponent<Views>();
    return HandToScript(views, kind);
  });
}

MonoObject* ScriptOf(int32_t id) {
  return GuardEngineCall([&]() -> MonoObject* {
    Views* views = ScriptObjects::Get<Views>(id);
    auto* filler = views->GetSceneObject()->GetComponent<ScriptLoopFiller>();
    if (!filler) throw std::invalid_argument("'" + views->GetSceneObject()->Path() + "' has no script filler");
    return filler->script.Get();
  });
}

void InitData(int32_t id, MonoArray* datas, int32_t childItemId) {
  GuardEngineCall([&] {
    Views* views = ScriptObjects::Get<Views>(id);
    engine::SceneObject* childItem =
        childItemId == 0 ? nullptr : ScriptObjects::Get<engine::SceneObject>(childItemId);
    views->InitData(DataOf(datas), childItem);
  });
}

void AddData(int32_t id, MonoArray* datas) {
  GuardEngineCall([&] { ScriptObjects::Get<Views>(id)->AddData(DataOf(datas)); });
}

void SetMoveDataEnd(int32_t id, MonoBoolean listen) {
  GuardEngineCall([&] {
    Views* views = ScriptObjects::Get<Views>(id);
    const engine::Ref<ScriptLoopFiller> filler(views->GetSceneObject()->GetComponent<ScriptLoopFiller>());
    views->onMoveDataEnd = listen ? std::function<void()>([filler] {
      if (ScriptLoopFiller* target = filler.Get()) target->MoveDataEnd();
    })
                                  : std::function<void()>();
  });
}

int32_t GetScrollViewType(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<Views>(id)->scrollViewType); });
}
void SetScrollViewType(int32_t id, int32_t type) {
  GuardEngineCall([&] {
    if (type != 0 && type != 1) throw std::invalid_argument("no LoopScrollViewType " + std::to_string(type));
    ScriptObjects::Get<Views>(id)->scrollViewType = static_cast<LoopScrollViewType>(type);
  });
}
int32_t ActiveItemCount(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<Views>(id)->ActiveItemCount()); });
}

}  // namespace

void RegisterUiLoopBindings() {
  RegisterInternalCall("Views::NativeCreate", reinterpret_cast<const void*>(&Create));
  RegisterInternalCall("Views::NativeScript", reinterpret_cast<const void*>(&ScriptOf));
  RegisterInternalCall("Views::NativeInitData", reinterpret_cast<const void*>(&InitData));
  RegisterInternalCall("Views::NativeAddData", reinterpret_cast<const void*>(&AddData));
  RegisterInternalCall("Views::NativeSetMoveDataEnd", reinterpret_cast<const void*>(&SetMoveDataEnd));
  RegisterInternalCall("Views::GetScrollViewType", reinterpret_cast<const void*>(&GetScrollViewType));
  RegisterInternalCall("Views::SetScrollViewType", reinterpret_cast<const void*>(&SetScrollViewType));
  RegisterInternalCall("Views::NativeActiveItemCount", reinterpret_cast<const void*>(&ActiveItemCount));
}
