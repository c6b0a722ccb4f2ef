/*
 * Serves localised strings and fonts from state that is filled on demand: GetString and GetFont
 * call Init, which returns at once when a table has loaded. A string lookup picks the row by key
 * and the column by LanguageMgr's current language, and the formatted, joined and separated forms
 * all build on GetString. The font list is loaded in the same pass as the table, but strings do
 * not depend on it. Because the language is read at each lookup, a language change needs no
 * reload.
 */
#include "framework/i18n/i18n.h"

#include "engine/render/text.h"
#include "engine/ui/text.h"
#include "framework/core/game_logger.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/i18n/i18n_types.h"
#include "framework/i18n/language_mgr.h"
#include "framework/i18n/separated_text.h"
#include "framework/resources/xml_util.h"

I18N& I18N::instance() {
  static I18N* const s_instance = new I18N();  // never destroyed, like every process-wide service
  return *s_instance;
}

void I18N::Init() {
  if (m_isInited) return;
  // Cleared before the reader is opened, so a reload that finds no table leaves no rows of the
  // previous one behind.
  m_i18nCfg.clear();
  XMLUtil::Reader reader = XMLUtil::GetXmlCfgByReader(TABLE);
  if (!reader) return;  // logged by the reader; the next lookup tries again
  // Comes after the reader check, so retries for a missing table do not load, or log about, the
  // font list each time.
  LoadFontList();
  while (reader->Read()) {
    if (XMLUtil::filterElement(*reader)) continue;
    I18NCfgItem row;
    row.id = XMLUtil::tryGetString(*reader, "key", "");
    if (row.id.empty()) {
      GameLogger::LogError("I18N: a row of " + std::string(TABLE) + " has no key; skipped");
      continue;
    }
    row.zhCn = XMLUtil::tryGetString(*reader, "value_zh", "");
    row.zhTw = XMLUtil::tryGetString(*reader, "value_zh_tw", "");
    row.english = XMLUtil::tryGetString(*reader, "english", "");
    row.Vietnamese = XMLUtil::tryGetString(*reader, "Vietnamese", "");
    row.Portuguese = XMLUtil::tryGetString(*reader, "Portuguese", "");
    if (m_i18nCfg.contains(row.id)) {
      GameLogger::LogError("I18N: repeated key in " + std::string(TABLE) + ", the first row is kept: " + row.id);
      continue;
    }
    // The key is a copy because the row moved in beside it must still carry its own id.
    std::string key = row.id;
    m_i18nCfg.emplace(std::move(key), std::move(row));
  }
  // Set only when the whole table has been read; the early return above leaves it false, which is
  // what makes the next lookup try again.
  m_isInited = true;
}

void I18N::LoadFontList() {
  RegisterI18NTypes();  // the template names FontTest by text
  fontsObj = std::dynamic_pointer_cast<const engine::TemplateAsset>(BundleMgr::instance().LoadAsset(FONT_LIST));
  std::optional<std::vector<std::string>> fonts;
  if (fontsObj) fonts = FontTest::ListIn(fontsObj->Template());
  if (!fonts) {
    // Drops the list of an earlier load, so GetFont gives null after a reload without a list, not
    // the old fonts.
    fontTest.reset();
    GameLogger::LogError("I18N: no font list (a template with FontTest) at " + std::string(FONT_LIST) +
                         "; labels keep their fonts");
    return;
  }
  fontTest = std::make_unique<FontTest>();
  fontTest->fontList = std::move(*fonts);
  // Chinese text in any label, whatever its own font, draws with the list's Chinese fonts.
  std::vector<std::shared_ptr<const engine::Font>> cjk;
  // A Chinese font that does not load is left out; when neither loads, the renderer keeps the
  // fallbacks it had.
  for (LanguageType language : {LanguageType::ZH_CN, LanguageType::ZH_TW}) {
    if (auto font = fontTest->Font(static_cast<size_t>(language))) cjk.push_back(std::move(font));
  }
  if (!cjk.empty()) engine::render::TextSystem::Instance().SetCjkFallbacks(std::move(cjk));
}

std::shared_ptr<const engine::Font> I18N::GetFont(const std::any&) {
  Init();
  // A short list gives no font even for the languages it covers. The check also keeps the English
  // index used below in range.
  if (!fontTest || fontTest->fontList.size() < FontTest::LANGUAGE_COUNT) return nullptr;
  int language = LanguageMgr::instance().languageIndex();
  // With five entries, languages 5 and -1 both fail this test and take the English entry.
  bool listed = language >= 0 && static_cast<size_t>(language) < fontTest->fontList.size();
  return fontTest->Font(listed ? static_cast<size_t>(language) : static_cast<size_t>(LanguageType::English));
}

void I18N::SetTextFont(engine::ui::Text* text) {
  if (!text) return;
  if (auto font = GetFont()) text->font = std::move(font);
}

void I18N::Reload() {
  m_isInited = false;
  Init();
}

std::string I18N::GetString(std::string_view key) {
  Init();
  // The map's transparent hash and equality let it search by string_view without building a
  // std::string.
  auto row = m_i18nCfg.find(key);
  if (row == m_i18nCfg.end()) return {};
  // An empty cell gives "" just as an absent key does, so a caller cannot tell the two apart.
  return row->second.Text(LanguageMgr::instance().language());
}

std::string I18N::Formatted(std::string_view key, const std::string& text,
                            std::span<const engine::FormatArg> args) const {
  engine::FormatResult result = engine::TryFormatWith(text, args);
  // The text is a member of the result, so without the explicit move the return would copy it.
  if (result.Ok()) return std::move(result.text);
  GameLogger::LogError("I18N: the text of key " + std::string(key) + " does not format: " + result.error);
  return text;
}

std::string I18N::getResString(std::string_view key, std::span<const engine::FormatArg> args) {
  return Formatted(key, GetString(key), args);
}

std::string I18N::getResString(std::span<const bool> indices, std::span<const std::optional<engine::FormatArg>> values) {
  if (indices.size() != values.size()) return {};
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (indices[i]) {
      // A flagged null looks up the empty key, which Init never stores, so it adds nothing.
      out += GetString(values[i] ? values[i]->ToString() : std::string());
    } else if (values[i]) {
      out += values[i]->ToString();
    }
  }
  return out;
}

std::string I18N::getSeparateResString(std::string_view key, std::string_view key2, std::string_view sp1,
                                       std::string_view sp2, bool default_output) {
  std::string s = GetString(key);
  // Without an entry there is nothing to search, so the result is "" even when default_output is
  // set.
  if (s.empty()) return {};
  if (std::optional<std::string_view> piece = i18ntext::SeparatedPiece(s, key2, sp1, sp2)) return std::string(*piece);
  if (!default_output) return s;
  // key2 goes in as the caller wrote it, not as a parsed number, so "x" shows up in the text as
  // "x".
  const engine::FormatArg args[] = {key2};
  return Formatted(MISSING_PIECE_KEY, GetString(MISSING_PIECE_KEY), args);
}
