/*
 * Keeps the table that ties engine objects to the ids and proxies the script knows them by.
 * Register enters an object and gives its id, LiveEntry turns an id back into a live entry or
 * throws, and KindOf tells the script side which class it is dealing with. ProxyOf and KeepProxy
 * let one managed proxy be reused for as long as it exists and its script domain is current. The
 * table is shared by all of them and has no lock.
 */
#include "framework/scripthost/script_objects.h"

#include <mono/metadata/object.h>

#include <stdexcept>

#include "engine/assets/asset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/audio/audio_channel_item.h"
#include "framework/i18n/i18n_image.h"
#include "framework/i18n/i18n_text.h"
#include "framework/resources/animation_event_trigger.h"
#include "framework/resources/game_icon_so.h"
#include "framework/resources/particle_manager.h"
#include "framework/resources/prefab_binder.h"
#include "framework/scripthost/food_item.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/ui/binding/ui_event_listener.h"
#include "framework/ui/widgets/drag.h"
#include "framework/ui/widgets/rotary_table_panel.h"
#include "framework/ui/widgets/small_widgets.h"
#include "framework/scripthost/script_sprite.h"
#include "framework/timing/ienumerator_tool.h"
#include "framework/ui/guide/circle_shader_controller.h"
#include "framework/ui/guide/event_penetrate.h"
#include "framework/ui/guide/event_permeate.h"
#include "framework/ui/guide/guide_mask_bhv.h"
#include "framework/ui/guide/new_guide.h"
#include "framework/ui/guide/tap_col_mgr.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/page_view.h"
#include "framework/ui/paging/scroll_rect_base.h"
#include "framework/ui/paging/scroll_rect_ex.h"
#include "framework/ui/loop_list/views.h"

std::unordered_map<int, ScriptObjects::Entry>& ScriptObjects::Table() {
  // Leaked on purpose, like every process-wide table: nothing here is freed during exit.
  static auto* s_table = new std::unordered_map<int, Entry>();
  return *s_table;
}

// Returns the object's instance id, entering it in the table if needed; null gives 0 and no entry.
int ScriptObjects::Register(engine::Object* obj) {
  if (obj == nullptr) return 0;
  auto& table = Table();
  // Dead entries go when the table doubles, so it stays proportional to the live objects.
  static size_t s_purgeAt = 1024;
  if (table.size() >= s_purgeAt) {
    std::erase_if(table, [](const auto& entry) { return entry.second.object == nullptr; });
    // The next sweep is set from what survived. If 900 of 1024 entries are live, it comes at 1800;
    // if 300 are, twice that is below the minimum and it stays at 1024.
    s_purgeAt = std::max<size_t>(1024, table.size() * 2);
  }
  // An id already in the table keeps its entry, so registering an object again doesn't lose its
  // proxy.
  table.try_emplace(obj->InstanceId(), Entry{engine::Ref<engine::Object>(obj), {}});
  return obj->InstanceId();
}

// Finds the entry or throws DeadObjectError, with the same message for an id never registered and
// for a destroyed object. The returned reference survives insertions into the map, but not the
// erasure of its entry.
ScriptObjects::Entry& ScriptObjects::LiveEntry(int id) {
  auto& table = Table();
  auto it = table.find(id);
  if (it == table.end() || it->second.object == nullptr) {
    // Both failures arrive here, and only a destroyed object has an entry to drop.
    if (it != table.end()) table.erase(it);
    throw engine::script::DeadObjectError("engine object " + std::to_string(id) + " has been destroyed");
  }
  return it->second;
}

// Returns the proxy made earlier for this object, or null when there is none to reuse. Null is an
// ordinary answer here, unlike in LiveEntry, so an unknown or destroyed object doesn't throw.
MonoObject* ScriptObjects::ProxyOf(int id) {
  auto& table = Table();
  auto it = table.find(id);
  if (it == table.end() || it->second.object == nullptr) return nullptr;
  const engine::script::Domain* domain = ScriptHostDomain();
  // After a script reload the entry can still hold a proxy from the previous domain. Managed
  // objects must not be passed between domains, so such a proxy counts as absent.
  if (domain == nullptr || !it->second.proxy.BelongsTo(*domain->Life())) return nullptr;
  return it->second.proxy.Get();
}

// Remembers a proxy for ProxyOf, replacing an earlier one. It is only watched, so the table
// doesn't keep it from being collected. Calls with an unknown or destroyed object or a null proxy
// are ignored.
void ScriptObjects::KeepProxy(int id, MonoObject* proxy) {
  auto& table = Table();
  auto it = table.find(id);
  if (it == table.end() || it->second.object == nullptr || proxy == nullptr) return;
  const engine::script::Domain* domain = ScriptHostDomain();
  // A proxy from another domain is not recorded, because it would be watched under the lifetime of
  // the wrong one.
  if (domain == nullptr || mono_object_get_domain(proxy) != domain->Raw()) return;
  it->second.proxy = engine::script::WeakManagedObject::Watch(proxy, domain->Life());
}

void ScriptObjects::ThrowWrongType(int id, const char* typeName) {
  throw std::invalid_argument("engine object " + std::to_string(id) + " is not a " + typeName);
}

// Returns a number for the object's class, and the first match wins. A derived class must
// therefore be tested before its base: RectTransform gives 110 only because it precedes Transform,
// which would give 2. The numbers follow no order and are shared with the script side, so a new
// class needs an unused one and a place above its bases.
int32_t ScriptObjects::KindOf(const engine::Object* obj) {
  if (dynamic_cast<const engine::SceneObject*>(obj)) return 1;
  if (dynamic_cast<const engine::ui::RectTransform*>(obj)) return 110;
  if (dynamic_cast<const engine::Transform*>(obj)) return 2;
  if (dynamic_cast<const FoodItem*>(obj)) return 3;
  if (dynamic_cast<const PrefabBinder*>(obj)) return 4;
  if (dynamic_cast<const IEnumeratorTool*>(obj)) return 5;
  if (dynamic_cast<const AudioChannelItem*>(obj)) return 20;
  if (dynamic_cast<const I18NText*>(obj)) return 32;
  if (dynamic_cast<const I18NImage*>(obj)) return 33;
  if (dynamic_cast<const engine::ui::Text*>(obj)) return 31;
  if (dynamic_cast<const engine::ui::Image*>(obj)) return 42;
  if (dynamic_cast<const engine::ui::RawImage*>(obj)) return 43;
  if (dynamic_cast<const engine::ui::Button*>(obj)) return 44;
  if (dynamic_cast<const engine::render::ParticleSystem*>(obj)) return 45;
  if (dynamic_cast<const ParticleTimer*>(obj)) return 46;
  if (dynamic_cast<const EffPlayer*>(obj)) return 47;
  if (dynamic_cast<const AnimationEventTrigger*>(obj)) return 48;
  if (dynamic_cast<const ScrollRectBase*>(obj)) return 60;
  if (dynamic_cast<const MainUIScrollRectInsideCtrl*>(obj)) return 61;
  if (dynamic_cast<const ScrollRectEx*>(obj)) return 62;
  if (dynamic_cast<const PageView*>(obj)) return 63;
  if (dynamic_cast<const engine::ui::ScrollRect*>(obj)) return 65;
  if (dynamic_cast<const Views*>(obj)) return 70;
  if (dynamic_cast<const GuideMaskBhv*>(obj)) return 80;
  if (dynamic_cast<const EventPermeate*>(obj)) return 81;
  if (dynamic_cast<const CircleShaderController*>(obj)) return 82;
  if (dynamic_cast<const EventPenetrate*>(obj)) return 83;
  if (dynamic_cast<const NewGuide*>(obj)) return 84;
  if (dynamic_cast<const TapColMgr*>(obj)) return 85;
  if (dynamic_cast<const engine::ui::Canvas*>(obj)) return 86;
  if (dynamic_cast<const engine::ui::Toggle*>(obj)) return 50;
  if (dynamic_cast<const engine::ui::Slider*>(obj)) return 51;
  if (dynamic_cast<const engine::ui::InputField*>(obj)) return 52;
  if (dynamic_cast<const engine::ui::Dropdown*>(obj)) return 53;
  if (dynamic_cast<const UIEventListener*>(obj)) return 54;
  if (dynamic_cast<const Drag*>(obj)) return 55;
  if (dynamic_cast<const RotaryTablePanel*>(obj)) return 56;
  if (dynamic_cast<const CameraCol*>(obj)) return 57;
  // Reached only by graphics that no earlier test claimed; Selectable on the next line is a
  // similar fallback for controls.
  if (dynamic_cast<const engine::ui::Graphic*>(obj)) return 111;
  if (dynamic_cast<const engine::ui::Selectable*>(obj)) return 112;
  // A component without a number of its own ends here, so new component classes belong above this
  // line.
  if (dynamic_cast<const engine::Component*>(obj)) return 6;
  if (dynamic_cast<const engine::TextAsset*>(obj)) return 8;
  if (dynamic_cast<const engine::AudioClip*>(obj)) return 21;
  if (dynamic_cast<const engine::Font*>(obj)) return 30;
  if (dynamic_cast<const engine::Texture2D*>(obj)) return 40;
  if (dynamic_cast<const ScriptSprite*>(obj)) return 41;
  if (dynamic_cast<const SO::GameIconSO*>(obj)) return 49;
  // An animation clip is recognized by the asset's Kind value and not by a C++ class, and has to
  // be tested before the plain Asset case.
  if (auto* asset = dynamic_cast<const engine::Asset*>(obj); asset && asset->Kind() == engine::AssetKind::AnimationClip)
    return 10;
  if (dynamic_cast<const engine::Asset*>(obj)) return 9;
  // What remains is neither a scene object, a component nor an asset. Null would end up here as
  // well, since a dynamic_cast of null fails each test, so callers must rule it out first.
  return 7;
}

// Writes the kind and returns the id, the pair from which the script side can choose a proxy. Null
// gives 0 for both. The kind pointer is written without a check and must not be null.
int32_t HandToScript(engine::Object* obj, int32_t* kind) {
  *kind = obj == nullptr ? 0 : ScriptObjects::KindOf(obj);
  return ScriptObjects::Register(obj);
}
