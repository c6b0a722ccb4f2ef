#pragma once
// Localised strings from the table "i18nAppStrings" of the normal config bundle: one "item"
// element per key with a column per language. Lookups use LanguageMgr's current language and
// never fall back to another column. Fonts come from the font list template
// "GUI/Font/FontList.prefab", one per language; its Chinese fonts also become the text
// renderer's fallbacks for every label. Main thread only.

#include <any>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/asset.h"
#include "engine/platform/format.h"
#include "framework/i18n/font_list.h"
#include "framework/i18n/i18n_cfg_item.h"

namespace engine::ui {
class Text;
}

class I18N {
 public:
  static constexpr std::string_view TABLE = "i18nAppStrings";
  static constexpr std::string_view FONT_LIST = "GUI/Font/FontList.prefab";
  // The entry whose "{0}" names a number that a separated entry lacks.
  static constexpr std::string_view MISSING_PIECE_KEY = "14701";

  // Created on first use with an empty table; nothing is read until the first lookup or Init.
  static I18N& instance();

  // Loads the table and the font list once. A repeated key keeps its first row (logged); rows
  // without a key are skipped (logged). A missing or malformed table is logged and leaves the
  // table unloaded, so a later lookup tries again. A missing font list is logged once; the
  // strings still load and GetFont gives null.
  void Init();
  // Reads the table again.
  void Reload();

  // The current language's text of `key`; "" for a key not in the table.
  std::string GetString(std::string_view key);
  static std::string GetStr(std::string_view key) { return instance().GetString(key); }
  static std::string GetStr(std::string_view key, std::span<const engine::FormatArg> args) {
    return instance().getResString(key, args);
  }

  // The text of `key` formatted once with `args`. A text that does not format is logged with
  // its key and returned as it is.
  std::string getResString(std::string_view key, std::span<const engine::FormatArg> args);
  // The values joined in order; a value flagged true is replaced by the text of the key that is
  // its text form, a null value adds nothing. Arrays of different lengths give "".
  std::string getResString(std::span<const bool> indices, std::span<const std::optional<engine::FormatArg>> values);
  // In an entry such as "1:first;2:second" (sp1 ";", sp2 ":"), the text numbered key2. Pieces
  // are trimmed of every Unicode space; a piece whose number does not parse never matches.
  // No match: the entry whole, or with default_output the entry "14701" formatted with key2.
  std::string getSeparateResString(std::string_view key, std::string_view key2, std::string_view sp1,
                                   std::string_view sp2, bool default_output);

  // The current language's font; English's for a language outside the list; null without a
  // font list or with one shorter than the five languages. Runs Init first.
  // The argument is not used.
  std::shared_ptr<const engine::Font> GetFont(const std::any& args);
  static std::shared_ptr<const engine::Font> GetFont() { return instance().GetFont(std::any()); }
  // Gives the label the current language's font; a null label, or no font, changes nothing.
  static void SetTextFont(engine::ui::Text* text);

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, I18NCfgItem, TextHash, std::equal_to<>> m_i18nCfg;
  bool m_isInited = false;
  std::shared_ptr<const engine::TemplateAsset> fontsObj;
  std::unique_ptr<FontTest> fontTest;  // the template's font list, read without making objects

 private:
  I18N() = default;
  void LoadFontList();
  std::string Formatted(std::string_view key, const std::string& text, std::span<const engine::FormatArg> args) const;
};
