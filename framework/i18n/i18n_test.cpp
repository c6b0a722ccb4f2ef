// Language, string table and lookups on a real settings store and a real config bundle.

#include "framework/i18n/i18n.h"

#include <gtest/gtest.h>

#include "engine/settings/settings_store.h"
#include "framework/core/event_dispatcher.h"
#include "framework/i18n/language_mgr.h"
#include "framework/i18n/i18n_test_util.h"
#include "framework/i18n/separated_text.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/cache.h"
#include "framework/resources/prefs_tools.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::LogCapture;

// The odd rows each feed a test: "start" repeats, two rows have no usable key, "nested" sits
// inside a group, the last brace of "braces" stays open, and "rewards" and "wide" hold separated
// entries with stray spaces, a piece without a number and a piece of three parts. Another repeated
// or keyless row would change the three errors that the loading test counts.
const char* const TABLE = R"(<?xml version="1.0" encoding="utf-8"?>
<i18nAppStrings>
  <item key="start" value_zh="开始游戏" value_zh_tw="開始遊戲" english="Start game" Vietnamese="Bắt đầu trò chơi" Portuguese="Iniciar jogo"/>
  <item key="downloading" value_zh="正在下载资源 {0}/{1}" english="Downloading {0}/{1}" Vietnamese="Đang tải {0}/{1}"/>
  <group>
    <item key="nested" english="found at any depth"/>
  </group>
  <item key="no_vi" value_zh="无越南语" english="no Vietnamese"/>
  <item key="start" english="a repeat"/>
  <item english="no key"/>
  <item key="" english="empty key"/>
  <item key="braces" english="{{{0}}} and {1"/>
  <item key="rewards" english="1:first; 2 :second ;x:bad;3:third:extra;-4:minus"/>
  <item key="wide" english="１：一；2：二　；　 3 ：三 "/>
  <item key="14701" english="missing piece {0}"/>
  <other key="not_an_item" english="skipped"/>
</i18nAppStrings>
)";

// Each test gets the table in a fresh config bundle and starts in English.
class I18NTest : public ::testing::Test {
 protected:
  void SetUp() override { UseTable(TABLE); }
  // I18N and LanguageMgr outlive the test. The saved bundle goes back, and clearing the loaded
  // flag makes the next lookup read from it. The stored language is deleted before Init, which
  // would otherwise read back the language of this test.
  void TearDown() override {
    BundleMgr::instance().m_normalCfgBundle = m_saved;
    I18N::instance().m_isInited = false;
    PrefsTools::DeleteKey(LanguageMgr::LANGUAGE_KEY);
    LanguageMgr::instance().Init();
  }
  // The new bundle must be in place before Reload, which reads the table through it. The language
  // is set last, so a test that calls this midway is back in English as well.
  void UseTable(const std::string& table) {
    auto path = restest::FreshDir("i18n_table") / "normalcfg.bundle";
    restest::WriteBundle(path, {{"Config/i18nAppStrings.xml", table}});
    BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(path);
    I18N::instance().Reload();
    LanguageMgr::instance().ChangeLanguageType(static_cast<int>(LanguageType::English));
  }

  // Taken when the fixture object is built, which is before SetUp puts the test bundle in its
  // place.
  std::shared_ptr<engine::AssetBundle> m_saved = BundleMgr::instance().m_normalCfgBundle;
};

TEST_F(I18NTest, EachLanguageReadsItsOwnColumnWithoutFallback) {
  struct Case {
    int language;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {0, "start", "开始游戏"},
      {1, "start", "開始遊戲"},
      {2, "start", "Start game"},
      {3, "start", "Bắt đầu trò chơi"},
      {4, "start", "Iniciar jogo"},
      {5, "start", "Start game"},  // outside the five columns: English
      {-1, "start", "Start game"},
      {3, "no_vi", ""},  // an empty cell stays empty
      {1, "downloading", ""},
      {2, "nested", "found at any depth"},
      {2, "not_an_item", ""},
      {2, "absent", ""},
      {2, "", ""},
  };
  // GetStr reads the language on each call, so one loaded table serves every case without a
  // reload.
  for (const Case& c : cases) {
    LanguageMgr::instance().ChangeLanguageType(c.language);
    EXPECT_EQ(I18N::GetStr(c.key), c.expected) << "language " << c.language << ", key " << c.key;
  }
}

TEST_F(I18NTest, TableLoadingKeepsTheFirstRowAndSkipsKeylessRows) {
  // Created after SetUp has already loaded the table once, so only the errors of the Reload below
  // are counted.
  LogCapture log;
  I18N::instance().Reload();
  EXPECT_EQ(I18N::GetStr("start"), "Start game");
  std::vector<std::string> errors;
  // The same reload also logs a font list it cannot find; filtering by the table's name leaves
  // such a line out.
  for (const std::string& line : log.Errors())
    if (line.find("i18nAppStrings") != std::string::npos) errors.push_back(line);
  // The errors come in row order: the second "start", the item without a key attribute, and the
  // item whose key is empty. The last two share a message because a missing attribute is read as
  // an empty key.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("repeated key"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("start"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("no key"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("no key"), std::string::npos) << errors[2];
}

TEST_F(I18NTest, AMissingTableIsTriedAgainByTheNextLookup) {
  auto path = restest::FreshDir("i18n_empty") / "normalcfg.bundle";
  // The bundle is a valid one that holds a different config, so the failure is a missing table and
  // not an unreadable bundle.
  restest::WriteBundle(path, {{"Config/other.xml", "<r/>"}});
  BundleMgr::instance().m_normalCfgBundle = engine::AssetBundle::LoadFromFile(path);
  LogCapture log;
  I18N::instance().Reload();
  EXPECT_FALSE(I18N::instance().m_isInited);
  // The flag is still false, so this lookup runs Init again, finds no table again and gives "".
  EXPECT_EQ(I18N::GetStr("start"), "");
  EXPECT_FALSE(log.Errors().empty());

  BundleMgr::instance().m_normalCfgBundle = m_saved;
  UseTable(TABLE);
  EXPECT_EQ(I18N::GetStr("start"), "Start game");
}

TEST_F(I18NTest, LanguageIsStoredAsDecimalTextAndAnnouncedEveryTime) {
  int dispatched = 0;
  // The handler captures a local by reference, so it has to be unregistered before the test
  // returns; keeping it in a variable lets the same handler be passed to UnRegist.
  EventHandler counter = EventHandler::Keyed(this, 1, [&](const std::any&) { ++dispatched; });
  EventDispatcher::instance().Regist(EventNameDef::LANGUAGE_TYPE_CHANGED, counter);
  LanguageMgr::instance().ChangeLanguageType(2);
  EXPECT_EQ(Cache::Get(LanguageMgr::LANGUAGE_KEY, "?"), "2");
  EXPECT_EQ(dispatched, 1);
  // Choosing the language that is already current must still be announced, so the count goes from
  // 1 to 2.
  LanguageMgr::instance().ChangeLanguageType(2);
  EXPECT_EQ(dispatched, 2);
  // A value outside the five languages is stored and reported as it is. The turn to English
  // happens later, where I18NCfgItem::Text picks a column or GetFont picks an entry.
  LanguageMgr::instance().ChangeLanguageType(7);
  EXPECT_EQ(Cache::Get(LanguageMgr::LANGUAGE_KEY, "?"), "7");
  EXPECT_EQ(LanguageMgr::instance().languageIndex(), 7);
  EventDispatcher::instance().UnRegist(EventNameDef::LANGUAGE_TYPE_CHANGED, counter);
}

TEST_F(I18NTest, StoredLanguageIsReadAtInit) {
  struct Case {
    const char* stored;  // null: nothing stored
    LanguageType expected;
    bool logged;
  };
  // The number 99999999999 does not fit in 32 bits and "2.5" is not an integer, so both are logged
  // and give ZH_CN. With nothing stored the language is the same, but nothing is logged.
  const Case cases[] = {
      {nullptr, LanguageType::ZH_CN, false}, {"3", LanguageType::Vietnamese, false},
      {"abc", LanguageType::ZH_CN, true},    {"99999999999", LanguageType::ZH_CN, true},
      {"2.5", LanguageType::ZH_CN, true},    {"", LanguageType::ZH_CN, true},
  };
  for (const Case& c : cases) {
    if (c.stored) {
      Cache::Set(LanguageMgr::LANGUAGE_KEY, c.stored);
    } else {
      PrefsTools::DeleteKey(LanguageMgr::LANGUAGE_KEY);
    }
    // Starts after the stored value is written, so only messages from Init decide the logged
    // check.
    LogCapture log;
    LanguageMgr::instance().Init();
    EXPECT_EQ(LanguageMgr::instance().language(), c.expected) << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(!log.Errors().empty(), c.logged) << (c.stored ? c.stored : "(none)");
    if (c.stored) {
      EXPECT_EQ(Cache::Get(LanguageMgr::LANGUAGE_KEY, "?"), c.stored);  // left as stored
    }
  }
}

TEST_F(I18NTest, FormattedTexts) {
  const engine::FormatArg counts[] = {3, 10};
  EXPECT_EQ(I18N::GetStr("downloading", counts), "Downloading 3/10");
  LanguageMgr::instance().ChangeLanguageType(0);
  EXPECT_EQ(I18N::instance().getResString("downloading", counts), "正在下载资源 3/10");
  // The first argument looks like a placeholder itself; a second formatting pass would turn
  // "{1}/x" into "x/x".
  const engine::FormatArg placeholderText[] = {"{1}", "x"};
  EXPECT_EQ(I18N::GetStr("downloading", placeholderText), "正在下载资源 {1}/x");  // formatted once

  LanguageMgr::instance().ChangeLanguageType(2);
  LogCapture log;
  // The text of "braces" leaves its last "{1" open, so it cannot be formatted whatever the
  // arguments are.
  const engine::FormatArg one[] = {7};
  EXPECT_EQ(I18N::GetStr("braces", one), "{{{0}}} and {1");  // does not format: returned as it is
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("braces"), std::string::npos) << log.Errors()[0];
  const engine::FormatArg two[] = {7, 8};
  // Doubled braces stand for literal ones, so "{{", "{0}" and "}}" with 7 give "{7}", and the
  // closed "{1}" takes the 8.
  UseTable(R"(<r><item key="braces" english="{{{0}}} {1}"/></r>)");
  EXPECT_EQ(I18N::GetStr("braces", two), "{7} 8");
}

TEST_F(I18NTest, FlaggedValuesAreLookedUp) {
  const bool flags[] = {false, true, false, true};
  // In order: 5 is unflagged and joins as text, "start" is flagged and replaced by its English
  // text, the unflagged null adds nothing, and the flagged null looks up an empty key that has no
  // row.
  const std::optional<engine::FormatArg> values[] = {5, "start", std::nullopt, std::nullopt};
  EXPECT_EQ(I18N::instance().getResString(flags, values), "5Start game");
  // One flag against four values: the lengths differ, so nothing is joined.
  const bool shortFlags[] = {true};
  EXPECT_EQ(I18N::instance().getResString(shortFlags, values), "");
}

TEST_F(I18NTest, SeparatedEntries) {
  struct Case {
    const char* key;
    const char* key2;
    const char* sp1;
    const char* sp2;
    bool defaultOutput;
    const char* expected;
  };
  // key2 is compared as a number, so " +2 " finds the piece written " 2 ". The piece
  // "3:third:extra" splits into three parts and does not match, so asking for 3 gives the whole
  // entry, or the text of 14701 with 3 filled in when defaultOutput is set.
  const Case cases[] = {
      {"rewards", "1", ";", ":", false, "first"},
      {"rewards", "2", ";", ":", false, "second"},       // trimmed around the number and the text
      {"rewards", " +2 ", ";", ":", false, "second"},
      {"rewards", "-4", ";", ":", false, "minus"},
      {"rewards", "3", ";", ":", false, "1:first; 2 :second ;x:bad;3:third:extra;-4:minus"},  // three parts
      {"rewards", "3", ";", ":", true, "missing piece 3"},
      {"rewards", "x", ";", ":", true, "missing piece x"},  // a piece that does not parse never matches
      {"wide", "2", "；", "：", false, "二"},                  // full-width separators, U+3000 trimmed
      {"wide", "3", "；", "：", false, "三"},
      {"wide", "1", "；", "：", false, "１：一；2：二　；　 3 ：三 "},  // a full-width digit is no number
      {"absent", "1", ";", ":", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(I18N::instance().getSeparateResString(c.key, c.key2, c.sp1, c.sp2, c.defaultOutput), c.expected)
        << c.key << " / " << c.key2;
  }
}

TEST(SeparatedTextTest, TrimAndIntegers) {
  // The ideographic, no-break and thin spaces are trimmed at the ends along with tab and newline,
  // while the space between a and b stays.
  EXPECT_EQ(i18ntext::Trim("\t\u3000 a b\u00A0\u2009\n"), "a b");
  EXPECT_EQ(i18ntext::Trim("\u3000"), "");
  // Bytes of multi-byte characters must not be taken for spaces, or the text would be cut in the
  // middle of a character.
  EXPECT_EQ(i18ntext::Trim("中文"), "中文");
  // 2147483647 is the largest 32-bit value; one more gives nullopt and does not wrap round. A
  // single sign and outer spaces are accepted, while a second sign, an inner space or a hex prefix
  // is not.
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"12", 12},      {" -7 ", -7},   {"+3", 3},      {"2147483647", 2147483647}, {"2147483648", std::nullopt},
      {"", std::nullopt}, {"+-1", std::nullopt}, {"1 2", std::nullopt}, {"0x10", std::nullopt}, {"++1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(i18ntext::ParseInt32(text), expected) << text;
}

}  // namespace
