// JsonUtil, Cache, PrefsTools and AESEncrypt on the real settings store.

#include <gtest/gtest.h>

#include "engine/platform/crypto.h"
#include "engine/settings/settings_store.h"
#include "framework/resources/aes_encrypt.h"
#include "framework/resources/cache.h"
#include "framework/resources/json_util.h"
#include "framework/resources/prefs_tools.h"
#include "framework/resources/resources_test_util.h"

namespace {

using restest::LogCapture;

// GoogleTest takes ownership of the environment, hence the bare new. Initialising a
// namespace-scope variable with the call registers it before main runs, and so before the first
// test needs a store.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new restest::SettingsEnvironment("settings_helpers"));

// A key whose value is null counts as present for IsDataContainkeys, while TryGetValue treats it
// like an absent key and gives the default.
TEST(JsonUtilTest, KeyTests) {
  auto data = nlohmann::json::parse(R"({"a":1,"b":"x","c":null})");
  struct Case {
    std::vector<std::string> keys;
    bool all;
    std::string missing;
  };
  // The missing text puts ", " after a missing key unless that key is the last one asked for: a
  // missing "z" gives "z, " in first place and "z" in last. An empty key list gives false, not
  // true.
  const Case cases[] = {
      {{"a", "b", "c"}, true, ""}, {{"z", "b", "c"}, false, "z, "}, {{"a", "b", "z"}, false, "z"},
      {{"y", "z"}, false, "y, z"}, {{}, false, ""},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that the check also proves the out-parameter is overwritten, even with
    // "" when no key is missing.
    std::string ret = "stale";
    EXPECT_EQ(JsonUtil::IsDataContainkeys(data, ret, c.keys), c.all);
    EXPECT_EQ(ret, c.missing);
    EXPECT_EQ(JsonUtil::IsDataContainkeys(data, c.keys), c.all);
  }
  EXPECT_FALSE(JsonUtil::IsDataContainkeys(nlohmann::json::array(), {"a"}));
  EXPECT_EQ(JsonUtil::TryGetValue(data, "a", "d"), "1");
  EXPECT_EQ(JsonUtil::TryGetValue(data, "b", "d"), "x");
  EXPECT_EQ(JsonUtil::TryGetValue(data, "c", "d"), "d");
  EXPECT_EQ(JsonUtil::TryGetValue(data, "z", "d"), "d");
}

TEST(JsonUtilTest, VectorTextsRoundTrip) {
  // The text has single quotes, which strict JSON does not allow, so the round trip also depends
  // on the parser accepting them. Whole numbers are written without a fraction.
  std::string text = JsonUtil::ConvertVector3ToJsonStr({1.5f, 0, -2});
  EXPECT_EQ(text, "{'x':1.5,'y':0,'z':-2}");
  auto back = JsonUtil::ConvertJsonToVector3(text);
  ASSERT_TRUE(back.Ok()) << back.Error();
  EXPECT_EQ(back->x, 1.5f);
  EXPECT_EQ(back->y, 0.0f);
  EXPECT_EQ(back->z, -2.0f);
  // Values that lose something when printed with too few digits, including the largest finite
  // float. The comparison is exact, so the text must carry every digit a float needs.
  for (float v : {0.1f, 3.4028235e38f, 1e-7f, -123456.789f}) {
    auto again = JsonUtil::ConvertJsonToVector3(JsonUtil::ConvertVector3ToJsonStr({v, v, v}));
    ASSERT_TRUE(again.Ok()) << again.Error();
    EXPECT_EQ(again->z, v);
  }
  EXPECT_EQ(JsonUtil::ConvertVector2ToJsonStr({0.25f, -1}), "{'x':0.25,'y':-1}");
  // Components may be given as quoted numbers, and absent ones are 0.
  auto onlyY = JsonUtil::ConvertJsonToVector3(R"({"y":"2.5"})");
  ASSERT_TRUE(onlyY.Ok());
  EXPECT_EQ(onlyY->x, 0.0f);
  EXPECT_EQ(onlyY->y, 2.5f);
  EXPECT_EQ(onlyY->z, 0.0f);
  // Empty text is a success with a zero vector; text that is not a number, or is cut short, is a
  // failure.
  EXPECT_EQ(JsonUtil::ConvertJsonToVector3("")->x, 0.0f);
  EXPECT_FALSE(JsonUtil::ConvertJsonToVector3(R"({"x":"abc"})").Ok());
  EXPECT_FALSE(JsonUtil::ConvertJsonToVector3("{'x':").Ok());
}

TEST(JsonUtilTest, RecordsByFieldName) {
  auto list = JsonUtil::ConvetJsonToList<int>("[1,2,3]");
  ASSERT_TRUE(list.Ok()) << list.Error();
  EXPECT_EQ(*list, (std::vector<int>{1, 2, 3}));
  // Empty text gives an empty list rather than a failure, but one element of the wrong type fails
  // the whole list.
  EXPECT_TRUE(JsonUtil::ConvetJsonToList<int>("")->empty());
  EXPECT_FALSE(JsonUtil::ConvetJsonToList<int>("[1,\"x\"]").Ok());
  EXPECT_FALSE(JsonUtil::ConvetJson<int>("{").Ok());
}

TEST(CacheTest, JsonListSetGetAndClear) {
  const std::string key = "cache_list";
  Cache::JsonSet(key, "a", "1");
  EXPECT_EQ(Cache::Get(key, ""), R"([{"a":"1"}])");
  Cache::JsonSet(key, "b", "2");
  EXPECT_EQ(Cache::Get(key, ""), R"([{"a":"1"},{"b":"2"}])");
  // Setting an existing name replaces its value in place, so "a" stays ahead of "b" in the stored
  // text.
  Cache::JsonSet(key, "a", "3");
  EXPECT_EQ(Cache::Get(key, ""), R"([{"a":"3"},{"b":"2"}])");
  EXPECT_EQ(Cache::JsonGet(key, "a", "d"), "3");
  EXPECT_EQ(Cache::JsonGet(key, "b", "d"), "2");
  EXPECT_EQ(Cache::JsonGet(key, "z", "d"), "d");
  Cache::JsonSet(key, "名字", "越南语 Tiếng Việt");
  EXPECT_EQ(Cache::JsonGet(key, "名字", "d"), "越南语 Tiếng Việt");
  // Clearing stores an empty list instead of deleting the key, so Get returns "[]" and not its
  // fallback.
  Cache::JsonClear(key);
  EXPECT_EQ(Cache::Get(key, ""), "[]");
  EXPECT_EQ(Cache::JsonGet(key, "a", "d"), "d");
  EXPECT_EQ(Cache::JsonGet("cache_never_set", "a", "d"), "d");
  EXPECT_EQ(Cache::Get("cache_never_set", "fallback"), "fallback");
}

TEST(CacheTest, StoredTextThatIsNotAListIsReadAsEmptyAndNeverWrittenByReads) {
  struct Case {
    std::string stored;
    int errors;  // a list that cannot be read is reported once per read
  };
  // Plain text, a valid object and empty text are read as an empty list without an error. The two
  // cases that open a list and break off report one.
  const Case cases[] = {{"plain text", 0}, {"{\"a\":\"1\"}", 0}, {"[{\"a\":", 1}, {"[1,2", 1}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string key = "cache_bad";
    Cache::Set(key, c.stored);
    LogCapture log;
    EXPECT_EQ(Cache::JsonGet(key, "a", "d"), "d");
    EXPECT_EQ(Cache::Get(key, "?"), c.stored);  // a read never writes
    // Counted before JsonSet below, so that nothing the write may log is included.
    EXPECT_EQ(static_cast<int>(log.Errors().size()), c.errors);
    if (c.errors) {
      EXPECT_NE(log.Errors()[0].find(key), std::string::npos);
    }
    // Writing over unusable text starts a new list; the old text is gone.
    Cache::JsonSet(key, "a", "1");
    EXPECT_EQ(Cache::Get(key, ""), R"([{"a":"1"}])");
  }
}

TEST(PrefsToolsTest, TypedValuesAndMissingKeys) {
  PrefsTools::Set<std::string>("prefs_text", "简体中文");
  PrefsTools::Set<int32_t>("prefs_int", -42);
  PrefsTools::Set<float>("prefs_float", 0.75f);
  EXPECT_EQ(PrefsTools::Get<std::string>("prefs_text"), "简体中文");
  EXPECT_EQ(PrefsTools::Get<int32_t>("prefs_int"), -42);
  EXPECT_EQ(PrefsTools::Get<float>("prefs_float"), 0.75f);

  LogCapture log;
  // Each access to an absent key logs one line and the captured lines add up: two reads make 2,
  // and the delete below makes 3.
  EXPECT_EQ(PrefsTools::Get<int32_t>("prefs_absent"), 0);
  EXPECT_EQ(PrefsTools::Get<std::string>("prefs_absent"), "");
  EXPECT_EQ(log.Count("PlayerPerfs不存在key：prefs_absent"), 2);
  PrefsTools::DeleteKey("prefs_absent");
  EXPECT_EQ(log.Count("PlayerPerfs不存在key：prefs_absent"), 3);

  // double is not a supported type: Set stores nothing, and Get returns 0.0 even for a key that
  // exists. Each logs once.
  PrefsTools::Set<double>("prefs_double", 1.0);
  EXPECT_EQ(PrefsTools::Get<double>("prefs_int"), 0.0);
  EXPECT_EQ(log.Count("存储类型PlayerPrefs不支持！"), 2);
  EXPECT_FALSE(engine::SettingsStore::Shared().HasKey("prefs_double"));

  PrefsTools::DeleteKey("prefs_int");
  EXPECT_FALSE(engine::SettingsStore::Shared().HasKey("prefs_int"));
  PrefsTools::Save();
  EXPECT_EQ(log.Count("保存数据到PlayerPrefs"), 1);
  PrefsTools::DeleteAll();
  EXPECT_FALSE(engine::SettingsStore::Shared().HasKey("prefs_text"));
}

TEST(AESEncryptTest, RoundTripSizesAndBadInput) {
  // Sizes on both sides of the 16-byte block edge. Padding is added even to whole blocks: 15 bytes
  // give 16, 16 give 32 and 100 give 112.
  for (size_t size : {0u, 1u, 15u, 16u, 17u, 100u}) {
    std::vector<uint8_t> plain(size);
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> cipher = AESEncrypt::Encrypt(plain);
    EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16) << size;
    auto back = AESEncrypt::Decrypt(cipher);
    ASSERT_TRUE(back.Ok()) << back.Error();
    EXPECT_EQ(*back, plain);
  }
  std::vector<uint8_t> cipher = AESEncrypt::Encrypt(std::vector<uint8_t>(16, 1));
  // 16 plain bytes encrypt to 32, so 31 is not a whole number of blocks. Empty input is refused
  // too, since even an empty plaintext encrypts to one block.
  EXPECT_FALSE(AESEncrypt::Decrypt(std::vector<uint8_t>(cipher.begin(), cipher.begin() + 31)).Ok());
  EXPECT_FALSE(AESEncrypt::Decrypt({}).Ok());
  cipher.back() ^= 0x5a;  // the padding block no longer decrypts to valid padding
  EXPECT_FALSE(AESEncrypt::Decrypt(cipher).Ok());
}

TEST(AESEncryptTest, DefaultKeyStillReadsDataStoredWithIt) {
  // The expected hex holds for the default key only, so another key skips the test instead of
  // failing it.
  if (AESEncrypt::KEY_TEXT != "Mv0rAn3-AesKey-StoredData-v1-32b") GTEST_SKIP() << "a custom key is configured";
  // 15 characters plus one padding byte fill a single block, hence the 32 hex digits below.
  std::string text = "stored settings";
  std::vector<uint8_t> cipher = AESEncrypt::Encrypt(std::vector<uint8_t>(text.begin(), text.end()));
  // Computed once with: openssl enc -aes-256-ecb -K <hex of the key text>
  EXPECT_EQ(engine::crypto::ToHex(cipher), "a757bcb0fe009c21184332183fbee0da");
}

}  // namespace
