#pragma once
// FontTest: the component of the font list template "GUI/Font/FontList.prefab" that names one
// font per language, in LanguageType order. Fonts are named by asset uri ("Font/DejaVuSans.ttf")
// because a template holds data, not loaded assets; they load through BundleMgr on first use.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/reflection.h"

class FontTest : public engine::Component {
 public:
  static constexpr size_t LANGUAGE_COUNT = 5;

  std::vector<std::string> fontList;  // asset uris, indexed by the language value

  // The font of entry `index`; null (logged) when the entry is missing or does not load.
  std::shared_ptr<const engine::Font> Font(size_t index) const;

  // The font list of the first FontTest in `source`, read without making the objects; nullopt
  // when the template has none.
  static std::optional<std::vector<std::string>> ListIn(const engine::ObjectTemplate& source);
};

const engine::TypeInfo& Reflect(engine::TypeTag<FontTest>);
