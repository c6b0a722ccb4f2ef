/*
 * Implements the native side of the script's sprite, texture, component, image and icon classes.
 * Each call arrives with integer ids, runs inside GuardEngineCall, resolves the ids to live
 * objects, and answers with a plain value or with a new id plus the kind to wrap it as. Two tables
 * persist between calls: one maps sprites to their wrapper objects, the other tracks textures so
 * that an id can be turned back into a shared pointer. RegisterSpriteBindings connects the
 * functions to their managed names and has to run before the script calls any of them.
 */
#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/script/internal_call.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/resources/animation_event_trigger.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/game_icon_so.h"
#include "framework/resources/particle_manager.h"
#include "framework/resources/sprite_manager.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/script_objects.h"
#include "framework/scripthost/script_sprite.h"
#include "framework/scripthost/script_values.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/page_view.h"
#include "framework/ui/paging/scroll_rect_base.h"
#include "framework/ui/paging/scroll_rect_ex.h"

using engine::Texture2D;
using engine::script::NewManagedString;
using engine::script::RegisterInternalCall;
using engine::script::ToUtf8;
using engine::ui::Sprite;

// TextureGetPixel and TextureSetPixel use the script's struct directly as an engine::Color, so a
// different size would make them read or write past it.
static_assert(sizeof(engine::Color) == 4 * sizeof(float), "Ondrel.Engine.Color crosses by reference as four floats");

namespace {

// Ondrel.Engine.Rect, laid out as four floats.
struct ScriptRect {
  float x, y, width, height;
};

// --- the script's sprites and textures

std::unordered_map<const Sprite*, std::unique_ptr<ScriptSprite>>& Sprites() {
  // Allocated once and never deleted, so no destructor runs on the table at process exit. The key
  // is the bare address and does not keep the sprite alive; the weak pointer inside the wrapper
  // tells whether the sprite at that address is still the one it was made for.
  static auto* sprites = new std::unordered_map<const Sprite*, std::unique_ptr<ScriptSprite>>();
  return *sprites;
}

// Both tables are keyed by instance id. An entry in known never extends a texture's life, while
// one in owned does, and a texture the script made sits in both.
struct TextureTables {
  // Every texture handed over, so a setter can find its owner again.
  std::unordered_map<int, std::weak_ptr<Texture2D>> known;
  // The script's own, until destroyed.
  std::unordered_map<int, std::shared_ptr<Texture2D>> owned;
  // The frame callback that purges the tables, or 0 before the first hand-over.
  engine::Engine::CallbackId purge = 0;
};

TextureTables& Textures() {
  static auto* tables = new TextureTables();
  return *tables;
}

// Destroyed textures are let go once the frame's destroys have taken effect.
void PurgeAtFrameEnd() {
  TextureTables& tables = Textures();
  // At most one purge is registered at a time, however many textures are handed over; another is
  // added once the engine no longer has the earlier one.
  if (tables.purge != 0 && engine::Engine::HasFrameCallback(tables.purge)) return;
  tables.purge = engine::Engine::AddFrameCallback(engine::FramePhase::FrameEnd, [] {
    TextureTables& t = Textures();
    // The owned table goes first: dropping its pointer may release the last reference to a
    // texture, and then the weak entry in known has already expired when the next line looks at
    // it.
    std::erase_if(t.owned, [](const auto& entry) { return !entry.second->IsAlive(); });
    std::erase_if(t.known, [](const auto& entry) { return entry.second.expired(); });
  });
}

}  // namespace

int32_t HandSpriteToScript(const std::shared_ptr<const Sprite>& sprite, int32_t* kind) {
  if (sprite == nullptr) {
    *kind = 0;
    return 0;
  }
  auto& sprites = Sprites();
  // An expired entry at this address belonged to a sprite that is gone.
  if (auto it = sprites.find(sprite.get()); it != sprites.end() && !it->second->sprite.expired())
    return HandToScript(it->second.get(), kind);
  // Wrappers of gone sprites go when the table doubles, so it stays proportional to the live ones.
  static size_t s_purgeAt = 256;
  // Runs before the new entry is added. With 256 entries of which 56 have expired, 200 remain and
  // the next sweep waits for 400; with 200 expired, 56 remain and the threshold stays at its floor
  // of 256.
  if (sprites.size() >= s_purgeAt) {
    std::erase_if(sprites, [](const auto& entry) { return entry.second->sprite.expired(); });
    s_purgeAt = std::max<size_t>(256, sprites.size() * 2);
  }
  auto wrapper = std::make_unique<ScriptSprite>();
  wrapper->sprite = sprite;
  wrapper->SetName(sprite->info.name);
  // Taken after the sweep, which could otherwise erase the entry behind this reference. If a gone
  // sprite's wrapper still occupies the address, the assignment below replaces and frees it, so
  // the table holds one wrapper per address.
  std::unique_ptr<ScriptSprite>& slot = sprites[sprite.get()];
  slot = std::move(wrapper);
  return HandToScript(slot.get(), kind);
}

std::shared_ptr<const Sprite> SpriteFromScript(int32_t id) {
  if (id == 0) return nullptr;
  // The wrapper can outlast its sprite until a sweep or a reuse of the address removes it, so a
  // successful Get is not enough and the weak pointer has to be locked too. The returned shared
  // pointer then keeps the sprite alive for the caller.
  std::shared_ptr<const Sprite> sprite = ScriptObjects::Get<ScriptSprite>(id)->sprite.lock();
  if (sprite == nullptr) throw engine::script::DeadObjectError("sprite " + std::to_string(id) + " is gone");
  return sprite;
}

int32_t HandTextureToScript(const std::shared_ptr<const Texture2D>& texture, int32_t* kind, bool owned) {
  if (texture == nullptr) {
    *kind = 0;
    return 0;
  }
  // The script may write pixels and the tables hold mutable textures, so the const of the engine's
  // pointer is dropped here.
  auto shared = std::const_pointer_cast<Texture2D>(texture);
  TextureTables& tables = Textures();
  tables.known[shared->InstanceId()] = shared;
  // Ownership is only ever added here. Handing over a texture the script already owns with owned
  // false, as SpriteGetTexture does, leaves its entry in place.
  if (owned) tables.owned[shared->InstanceId()] = shared;
  PurgeAtFrameEnd();
  return HandToScript(shared.get(), kind);
}

// A destroyed texture still counts as owned until the purge at the frame's end removes its entry.
bool IsOwnedByScript(const engine::Object& obj) { return Textures().owned.contains(obj.InstanceId()); }

std::shared_ptr<Texture2D> TextureFromScript(int32_t id) {
  if (id == 0) return nullptr;
  // Looked up first so that a destroyed id or one of another type throws, even while one of the
  // tables still holds a pointer for it.
  Texture2D* texture = ScriptObjects::Get<Texture2D>(id);
  if (auto it = Textures().known.find(id); it != Textures().known.end())
    if (auto shared = it->second.lock()) return shared;
  // Loaded through ResMgr: the bundle cache holds it.
  for (const auto& [uri, asset] : BundleMgr::instance().m_assets)
    if (asset.get() == texture) return std::static_pointer_cast<Texture2D>(asset);
  throw std::invalid_argument("texture " + std::to_string(id) + " has no owner the script can share");
}

engine::script::Value ToScriptObject(engine::Object* obj) {
  if (obj == nullptr) return std::monostate{};
  engine::script::Domain* domain = ScriptHostDomain();
  if (domain == nullptr) throw std::logic_error("no script domain for '" + obj->Name() + "'");
  int32_t kind = 0;
  const int32_t id = HandToScript(obj, &kind);
  // The kind travels with the id because Wrap picks the managed class from it.
  const engine::script::Value args[] = {id, kind};
  return ValueOrThrow(domain->InvokeStatic("NativeObjects", "Wrap", args));
}

namespace {

// --- Ondrel.Engine.Texture2D

int32_t TextureCreate(int32_t width, int32_t height, int32_t format, MonoBoolean mipChain) {
  return GuardEngineCall([&] {
    // Format codes are 0 for RGBA32 and 1 for RGB24, the same ones TextureGetSize reports. Checked
    // before anything is allocated, since the choice below would take every nonzero code for
    // RGB24.
    if (format != 0 && format != 1) throw std::invalid_argument("no texture format " + std::to_string(format));
    auto texture = std::make_shared<Texture2D>(width, height, format == 0 ? engine::TextureFormat::RGBA32 : engine::TextureFormat::RGB24,
                                               mipChain != 0);
    texture->SetName("Texture2D");
    int32_t kind = 0;
    // The local pointer ends with this call, so passing true for owned is what keeps the new
    // texture alive. The kind is discarded because this entry point returns just the id.
    return HandTextureToScript(texture, &kind, true);
  });
}

// One entry point for four properties: which selects width, height, format code or whether there
// is a mip chain, and any other number throws.
int32_t TextureGetSize(int32_t id, int32_t which) {
  return GuardEngineCall([&]() -> int32_t {
    const Texture2D* texture = ScriptObjects::Get<Texture2D>(id);
    switch (which) {
      case 0: return texture->width();
      case 1: return texture->height();
      case 2: return texture->format() == engine::TextureFormat::RGBA32 ? 0 : 1;
      case 3: return texture->mipChain() ? 1 : 0;
      default: throw std::invalid_argument("no texture size " + std::to_string(which));
    }
  });
}

void TextureGetPixel(int32_t id, int32_t x, int32_t y, engine::Color* out) {
  GuardEngineCall([&] { *out = ScriptObjects::Get<Texture2D>(id)->GetPixel(x, y); });
}

MonoBoolean TextureSetPixel(int32_t id, int32_t x, int32_t y, const engine::Color* color) {
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<Texture2D>(id)->SetPixel(x, y, *color); });
}

// Returns null on success and otherwise the reason as a string, so a block the texture refuses is
// reported as a message, while a missing or badly sized buffer throws.
MonoString* TextureGetPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, MonoArray* rgba) {
  return GuardEngineCall([&]() -> MonoString* {
    auto block = ScriptObjects::Get<Texture2D>(id)->GetPixels({x, y, width, height});
    if (!block) return NewManagedString(block.Error());
    // Four floats per pixel: a block of 2 by 3 is 6 pixels and needs exactly 24 floats. The copy
    // below writes straight into the array's storage, so this check is what bounds it.
    if (rgba == nullptr || mono_array_length(rgba) != block->size() * 4) throw std::invalid_argument("pixel buffer of the wrong size");
    auto* out = mono_array_addr(rgba, float, 0);
    for (const engine::Color& c : *block) {
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
      *out++ = c.a;
    }
    return nullptr;
  });
}

MonoString* TextureReadPixels(int32_t id, const ScriptRect* source, int32_t destX, int32_t destY) {
  return GuardEngineCall([&]() -> MonoString* {
    // Each field is cut toward zero on its own, the far edge is not computed. With x 1.6 and width
    // 3.6 the read starts at 1 and is 3 wide, ending at 4 although the floats add up to 5.2.
    const engine::RectInt rect{static_cast<int>(std::trunc(source->x)), static_cast<int>(std::trunc(source->y)),
                               static_cast<int>(std::trunc(source->width)), static_cast<int>(std::trunc(source->height))};
    engine::Status read = engine::render::ReadPixels(*ScriptObjects::Get<Texture2D>(id), rect, destX, destY);
    // Same convention as TextureGetPixels: null means success, a string carries the reason.
    return read.Ok() ? nullptr : NewManagedString(read.Error());
  });
}

void TextureApply(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<Texture2D>(id)->Apply(); });
}

// --- Ondrel.Engine.Sprite

void SpriteGetRect(int32_t id, ScriptRect* out) {
  GuardEngineCall([&] {
    const engine::SpriteInfo& info = SpriteFromScript(id)->info;
    *out = {info.x, info.y, info.width, info.height};
  });
}

int32_t SpriteGetTexture(int32_t id, int32_t* kind) {
  // Handed over as not owned, because the sprite shares this texture and the script must not
  // destroy it. The hand-over also records it in known, so the script can later assign it to a
  // RawImage.
  return GuardEngineCall([&] { return HandTextureToScript(SpriteFromScript(id)->texture, kind); });
}

// --- Ondrel.Engine.ParticleSystem

MonoBoolean ParticlesIsPlaying(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<engine::render::ParticleSystem>(id)->isPlaying(); });
}

void ParticlesPlay(int32_t id, MonoBoolean play) {
  GuardEngineCall([&] {
    auto* particles = ScriptObjects::Get<engine::render::ParticleSystem>(id);
    if (play) particles->Play();
    else particles->Stop();
  });
}

// --- Ondrel.Engine.ComponentLookup

template <class T>
engine::Component* GetOrAdd(engine::SceneObject& object, bool add) {
  // The flag picks one of two separate operations; a lookup that finds nothing does not go on to
  // add. Returning the base pointer gives all instantiations one signature, which the table in
  // LookupComponent relies on.
  if (add) return object.AddComponent<T>();
  return object.GetComponent<T>();
}

// Base classes: found as their most derived binding class, never made.
template <class T>
engine::Component* GetOnly(engine::SceneObject& object, bool add) {
  if (add) throw std::invalid_argument("AddComponent: " + engine::TypeOf<T>().FullName() + " is a base class; add a concrete one");
  return object.GetComponent<T>();
}

// The name only chooses the lookup; the kind comes from the object found. Asking for Graphic on an
// object that carries an Image therefore returns the kind of the Image. A component that is not
// there comes back as id 0 with kind 0.
int32_t LookupComponent(int32_t sceneObjectId, MonoString* typeName, MonoBoolean add, int32_t* kind) {
  return GuardEngineCall([&] {
    using Lookup = engine::Component* (*)(engine::SceneObject&, bool);
    // The component type is a template argument fixed at compile time, so each name the script may
    // send needs its own instantiation here. A new component class must be added to this table
    // before the script can look it up; an abstract or base class belongs under GetOnly.
    static const std::unordered_map<std::string, Lookup> byName = {
        {"Image", &GetOrAdd<engine::ui::Image>},
        {"RawImage", &GetOrAdd<engine::ui::RawImage>},
        {"Button", &GetOrAdd<engine::ui::Button>},
        {"Text", &GetOrAdd<engine::ui::Text>},
        {"RectTransform", &GetOrAdd<engine::ui::RectTransform>},
        {"Graphic", &GetOnly<engine::ui::Graphic>},
        {"Selectable", &GetOnly<engine::ui::Selectable>},
        {"Toggle", &GetOrAdd<engine::ui::Toggle>},
        {"Slider", &GetOrAdd<engine::ui::Slider>},
        {"Dropdown", &GetOrAdd<engine::ui::Dropdown>},
        {"InputField", &GetOrAdd<engine::ui::InputField>},
        {"ParticleSystem", &GetOrAdd<engine::render::ParticleSystem>},
        {"ParticleTimer", &GetOrAdd<ParticleTimer>},
        {"EffPlayer", &GetOrAdd<EffPlayer>},
        {"AnimationEventTrigger", &GetOrAdd<AnimationEventTrigger>},
        {"ScrollRect", &GetOrAdd<engine::ui::ScrollRect>},
        {"ScrollRectBase", &GetOrAdd<ScrollRectBase>},
        {"MainUIScrollRectInsideCtrl", &GetOrAdd<MainUIScrollRectInsideCtrl>},
        {"ScrollRectEx", &GetOrAdd<ScrollRectEx>},
        {"PageView", &GetOrAdd<PageView>},
    };
    const std::string name = ToUtf8(typeName);
    auto it = byName.find(name);
    // Tested before the scene object is resolved, so an unknown name is reported even when the
    // object is gone.
    if (it == byName.end()) throw std::invalid_argument("GetComponent<" + name + ">: " + name + " has no component lookup");
    return HandToScript(it->second(*ScriptObjects::Get<engine::SceneObject>(sceneObjectId), add != 0), kind);
  });
}

// --- Ondrel.Engine.UI.Image, RawImage, Button

int32_t ImageGetSprite(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandSpriteToScript(ScriptObjects::Get<engine::ui::Image>(id)->sprite, kind); });
}

void ImageSetSprite(int32_t id, int32_t spriteId) {
  GuardEngineCall([&] {
    auto* image = ScriptObjects::Get<engine::ui::Image>(id);
    // Sprite id 0 clears the image. A sprite that is gone throws before the assignment, which
    // leaves the image as it was.
    image->sprite = SpriteFromScript(spriteId);
  });
}

int32_t RawImageGetTexture(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandTextureToScript(ScriptObjects::Get<engine::ui::RawImage>(id)->texture, kind); });
}

void RawImageSetTexture(int32_t id, int32_t textureId) {
  GuardEngineCall([&] {
    auto* rawImage = ScriptObjects::Get<engine::ui::RawImage>(id);
    // The component shares ownership of its texture, so the bare pointer from ScriptObjects::Get
    // would not do; TextureFromScript finds the owning one. Id 0 clears it.
    rawImage->texture = TextureFromScript(textureId);
  });
}

int32_t ButtonGetImage(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] {
    auto* button = ScriptObjects::Get<engine::ui::Button>(id);
    // The target may be any Graphic. One that is not an Image gives null, which the script
    // receives as 0, just like a button without a target.
    return HandToScript(dynamic_cast<engine::ui::Image*>(button->targetGraphic.Get()), kind);
  });
}

void ButtonSetImage(int32_t id, int32_t imageId) {
  GuardEngineCall([&] {
    auto* button = ScriptObjects::Get<engine::ui::Button>(id);
    // Only an Image is accepted, although the field could hold any Graphic; image id 0 clears the
    // target.
    button->targetGraphic = engine::Ref<engine::ui::Graphic>(imageId == 0 ? nullptr : ScriptObjects::Get<engine::ui::Image>(imageId));
  });
}

// --- SpriteCfg, SpriteManager

MonoBoolean SpriteCfgGet(MonoString* name, int32_t* resId) {
  return GuardEngineCall([&]() -> MonoBoolean {
    const SpriteCfgItem* row = SpriteManager::instance().m_cfg.GetCfg(ToUtf8(name));
    // A missing row is an ordinary answer, not an error. It leaves *resId unwritten, so the caller
    // may read it only when the result is true.
    if (row == nullptr) return false;
    *resId = row->resId;
    return true;
  });
}

void SpriteManagerInit() {
  GuardEngineCall([] { SpriteManager::instance().Init(); });
}

int32_t SpriteManagerGetSprite(MonoString* name, int32_t* kind) {
  return GuardEngineCall([&] { return HandSpriteToScript(SpriteManager::instance().GetSprite(ToUtf8(name)), kind); });
}

// The script states the component type through target, 0 for Image, 1 for Button and 2 for
// RawImage, which selects the SetSprite overload. Get checks that claim, so an id of another type
// throws.
void SpriteManagerSetSprite(int32_t target, int32_t id, MonoString* name) {
  GuardEngineCall([&] {
    SpriteManager& sprites = SpriteManager::instance();
    const std::string spriteName = ToUtf8(name);
    // Checked here so that the error names the sprite that was asked for.
    if (id == 0) throw std::invalid_argument("SetSprite(null, \"" + spriteName + "\")");
    switch (target) {
      case 0: sprites.SetSprite(*ScriptObjects::Get<engine::ui::Image>(id), spriteName); break;
      case 1: sprites.SetSprite(*ScriptObjects::Get<engine::ui::Button>(id), spriteName); break;
      case 2: sprites.SetSprite(*ScriptObjects::Get<engine::ui::RawImage>(id), spriteName); break;
      default: throw std::invalid_argument("no sprite target " + std::to_string(target));
    }
  });
}

// --- SO.GameIconSO

int32_t IconsGetDefault(int32_t id, int32_t* kind) {
  return GuardEngineCall([&] { return HandSpriteToScript(ScriptObjects::Get<SO::GameIconSO>(id)->defaultIcon, kind); });
}

int32_t IconsGetItemCount(int32_t id) {
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<SO::GameIconSO>(id)->items.size()); });
}

// Has no guard of its own and throws on a bad index, so it must be called from inside
// GuardEngineCall. The result refers into the icon asset's list and is meant to be used at once.
const SO::GameIconSO::Item& IconItem(int32_t id, int32_t index) {
  const auto& items = ScriptObjects::Get<SO::GameIconSO>(id)->items;
  // Negative values are ruled out before the cast, which would turn them into huge unsigned ones.
  // With 3 items, indexes 0 to 2 pass.
  if (index < 0 || static_cast<size_t>(index) >= items.size())
    throw std::out_of_range("icon item " + std::to_string(index) + " of " + std::to_string(items.size()));
  return items[static_cast<size_t>(index)];
}

int32_t IconsGetItemSprite(int32_t id, int32_t index, int32_t* kind) {
  return GuardEngineCall([&] { return HandSpriteToScript(IconItem(id, index).sprite, kind); });
}

MonoString* IconsGetItemName(int32_t id, int32_t index) {
  return GuardEngineCall([&] { return NewManagedString(IconItem(id, index).name); });
}

int32_t IconsFind(int32_t id, MonoString* key, int32_t* kind) {
  // A null result from Find reaches the script as id 0.
  return GuardEngineCall([&] { return HandSpriteToScript(ScriptObjects::Get<SO::GameIconSO>(id)->Find(ToUtf8(key)), kind); });
}

}  // namespace

// Each name has the form Namespace.Class::Method and must match the managed declaration. The casts
// to a plain pointer erase the signatures, so the compiler cannot notice when parameters differ
// between the two sides; change both together.
void RegisterSpriteBindings() {
  struct Entry {
    const char* name;
    const void* fn;
  };
  const Entry entries[] = {
      {"Ondrel.Engine.Texture2D::CreateNative", reinterpret_cast<const void*>(&TextureCreate)},
      {"Ondrel.Engine.Texture2D::GetSize", reinterpret_cast<const void*>(&TextureGetSize)},
      {"Ondrel.Engine.Texture2D::GetPixelNative", reinterpret_cast<const void*>(&TextureGetPixel)},
      {"Ondrel.Engine.Texture2D::SetPixelNative", reinterpret_cast<const void*>(&TextureSetPixel)},
      {"Ondrel.Engine.Texture2D::GetPixelsNative", reinterpret_cast<const void*>(&TextureGetPixels)},
      {"Ondrel.Engine.Texture2D::ReadPixelsNative", reinterpret_cast<const void*>(&TextureReadPixels)},
      {"Ondrel.Engine.Texture2D::ApplyNative", reinterpret_cast<const void*>(&TextureApply)},
      {"Ondrel.Engine.Sprite::GetRect", reinterpret_cast<const void*>(&SpriteGetRect)},
      {"Ondrel.Engine.Sprite::GetTexture", reinterpret_cast<const void*>(&SpriteGetTexture)},
      {"Ondrel.Engine.ParticleSystem::IsPlaying", reinterpret_cast<const void*>(&ParticlesIsPlaying)},
      {"Ondrel.Engine.ParticleSystem::PlayNative", reinterpret_cast<const void*>(&ParticlesPlay)},
      {"Ondrel.Engine.ComponentLookup::GetNative", reinterpret_cast<const void*>(&LookupComponent)},
      {"Ondrel.Engine.UI.Image::GetSprite", reinterpret_cast<const void*>(&ImageGetSprite)},
      {"Ondrel.Engine.UI.Image::SetSprite", reinterpret_cast<const void*>(&ImageSetSprite)},
      {"Ondrel.Engine.UI.RawImage::GetTexture", reinterpret_cast<const void*>(&RawImageGetTexture)},
      {"Ondrel.Engine.UI.RawImage::SetTexture", reinterpret_cast<const void*>(&RawImageSetTexture)},
      {"Ondrel.Engine.UI.Button::GetImage", reinterpret_cast<const void*>(&ButtonGetImage)},
      {"Ondrel.Engine.UI.Button::SetImage", reinterpret_cast<const void*>(&ButtonSetImage)},
      {"SpriteCfg::NativeGetCfg", reinterpret_cast<const void*>(&SpriteCfgGet)},
      {"SpriteManager::NativeInit", reinterpret_cast<const void*>(&SpriteManagerInit)},
      {"SpriteManager::NativeGetSprite", reinterpret_cast<const void*>(&SpriteManagerGetSprite)},
      {"SpriteManager::NativeSetSprite", reinterpret_cast<const void*>(&SpriteManagerSetSprite)},
      {"SO.GameIconSO::GetDefault", reinterpret_cast<const void*>(&IconsGetDefault)},
      {"SO.GameIconSO::GetItemCount", reinterpret_cast<const void*>(&IconsGetItemCount)},
      {"SO.GameIconSO::GetItemSprite", reinterpret_cast<const void*>(&IconsGetItemSprite)},
      {"SO.GameIconSO::GetItemName", reinterpret_cast<const void*>(&IconsGetItemName)},
      {"SO.GameIconSO::FindNative", reinterpret_cast<const void*>(&IconsFind)},
  };
  for (const Entry& e : entries) RegisterInternalCall(e.name, e.fn);
  RegisterParticleBindings();
}
