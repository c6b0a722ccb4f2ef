/*
 * Gives the script cached assets by path and the contents of text assets. GetAssetCache hands out
 * an id with a kind, and that id is what TextAssetGetText later resolves.
 */
#include <mono/metadata/object.h>

#include "engine/script/internal_call.h"
#include "framework/resources/res_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_objects.h"

using engine::script::RegisterInternalCall;

namespace {

// The text flag selects only the type requested from the cache. The kind follows the object's
// actual class, so a TextAsset fetched without the flag is still reported as 8.
int32_t GetAssetCache(MonoString* uri, MonoBoolean text, int32_t* kind) {
  return GuardEngineCall([&]() -> int32_t {
    std::string path = engine::script::ToUtf8(uri);
    // Assets are cached for the process, so the id stays valid after the shared_ptr goes.
    if (text) return HandToScript(ResMgr::Instance()->GetAssetCache<engine::TextAsset>(path).get(), kind);
    return HandToScript(ResMgr::Instance()->GetAssetCache<engine::Asset>(path).get(), kind);
  });
}

MonoString* TextAssetGetText(int32_t id) {
  return GuardEngineCall([&] { return engine::script::NewManagedString(ScriptObjects::Get<engine::TextAsset>(id)->text()); });
}

}  // namespace

void RegisterResourceBindings() {
  RegisterInternalCall("ResMgr::GetAssetCacheNative", reinterpret_cast<const void*>(&GetAssetCache));
  RegisterInternalCall("Ondrel.Engine.TextAsset::GetText", reinterpret_cast<const void*>(&TextAssetGetText));
}
