#pragma once
// Sprites and textures as the script holds them. A sprite crosses as a ScriptSprite, one per
// sprite, which reads as destroyed once the sprite is gone. A texture crosses as itself; one
// the script made (or was handed as its owner, a capture) is kept alive until Object.Destroy
// takes effect, which frees it at the end of that frame. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/object.h"
#include "engine/script/value.h"
#include "engine/ui/sprite.h"

class ScriptSprite : public engine::Object {
 public:
  std::weak_ptr<const engine::ui::Sprite> sprite;
};

// The sprite's one ScriptSprite, registered; 0 (kind 0) for null.
int32_t HandSpriteToScript(const std::shared_ptr<const engine::ui::Sprite>& sprite, int32_t* kind);
// Null for 0; a sprite that is gone throws engine::script::DeadObjectError.
std::shared_ptr<const engine::ui::Sprite> SpriteFromScript(int32_t id);

// Registers texture for the script; `owned` keeps it alive until the script destroys it.
int32_t HandTextureToScript(const std::shared_ptr<const engine::Texture2D>& texture, int32_t* kind, bool owned = false);
// Null for 0; a destroyed or unknown texture throws as ScriptObjects::Get does.
std::shared_ptr<engine::Texture2D> TextureFromScript(int32_t id);

// Whether obj is an asset the script owns (a texture it made or was handed as its owner);
// other assets are shared by the caches and must not be destroyed from the script.
bool IsOwnedByScript(const engine::Object& obj);

// obj as the script's binding class (null for null), in the host's domain.
engine::script::Value ToScriptObject(engine::Object* obj);

// The particle, animation-event and capture half of RegisterSpriteBindings.
void RegisterParticleBindings();
