// A fresh client process for the resource integration tests, reading or writing through the
// framework's public operations only.
//
//   resources_child tables DATA_DIR PACKAGED_DIR   prints every row of the sample config bundle
//   resources_child write-settings DATA_DIR        stores values, saves, then changes one unsaved
//   resources_child read-settings DATA_DIR         prints the stored values
//
// Each line of output is one fact; "errors N" ends it with the number of error lines logged.

#include <atomic>
#include <cstdio>
#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/log/log.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_paths.h"
#include "framework/resources/aes_encrypt.h"
#include "framework/resources/bundle_mgr.h"
#include "framework/resources/cache.h"
#include "framework/resources/config_file.h"
#include "framework/resources/number_text.h"
#include "framework/resources/prefs_tools.h"
#include "framework/resources/resource_manager.h"
#include "framework/resources/xml_util.h"

// The key is the name and not the id, so a printed row begins with "bg.wav" and shows 2001 after
// it.
struct AudioRow : ConfigItem {
  int32_t id = 0;
  std::string name;
  float volume = 0;
  int32_t channel = 0;
  std::string GetKey() const override { return name; }
};

// It stands in the global namespace beside AudioRow, where argument-dependent lookup through
// TypeTag<AudioRow> can find it. The static local makes the registration run once, however often
// the type is asked for.
const engine::TypeInfo& Reflect(engine::TypeTag<AudioRow>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<AudioRow>("sample.AudioRow")
                                            .Field("id", &AudioRow::id)
                                            .Field("name", &AudioRow::name)
                                            .Field("volume", &AudioRow::volume)
                                            .Field("channel", &AudioRow::channel)
                                            .Register();
  return type;
}

// resId refers to a row of the resource table and not to the sprite itself: Tables turns it into
// the path of an atlas, so several sprites may share one value.
struct SpriteRow : ConfigItem {
  std::string name;
  int32_t resId = 0;
  std::string GetKey() const override { return name; }
};

const engine::TypeInfo& Reflect(engine::TypeTag<SpriteRow>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<SpriteRow>("sample.SpriteRow")
                                            .Field("name", &SpriteRow::name)
                                            .Field("resId", &SpriteRow::resId)
                                            .Register();
  return type;
}

namespace {

void Say(const std::string& line) { std::printf("%s\n", line.c_str()); }

// The order matters: the bundle is loaded first, then the resource table, then the tables whose
// rows refer to it. A missing bundle or string table gives status 1, and main still prints the
// error count after it.
int Tables() {
  BundleMgr::instance().PreloadAssetBundles();
  if (!BundleMgr::instance().m_normalCfgBundle) {
    Say("no config bundle");
    return 1;
  }
  ResourceManager& resources = ResourceManager::instance();
  resources.Init();
  // The path is looked up again to get the last number, so each row checks both directions: key
  // 1001 gives GUI/LoadPanel.prefab, which must lead back to 1001.
  for (const auto& entry : resources.m_resourceConfigFile->GetAllItems())
    Say("resource " + entry.key + " " + entry.item->editorPath + " " + entry.item->name + " " +
        std::to_string(resources.Uri2Id(entry.item->editorPath)));
  Say("uri 2002 " + resources.Id2Uri(2002));

  ConfigFile<AudioRow> audio("audioConfig");
  for (const auto& entry : audio.GetAllItems())
    Say("audio " + entry.key + " " + std::to_string(entry.item->id) + " " + FloatToText(entry.item->volume) + " " +
        std::to_string(entry.item->channel));

  // This name has an extension and "audioConfig" has none; the rows the test expects need both
  // forms to load.
  ConfigFile<SpriteRow> sprites("sprite2atlas.bytes");
  for (const auto& entry : sprites.GetAllItems())
    Say("sprite " + entry.key + " " + resources.Id2Uri(entry.item->resId));

  XMLUtil::Reader reader = XMLUtil::GetXmlCfgByReader("i18nAppStrings");
  if (!reader) return 1;
  while (reader->Read()) {
    if (XMLUtil::filterElement(*reader)) continue;
    std::string line = "string " + XMLUtil::tryGetString(*reader, "key", "");
    // The order of the languages fixes the order of the columns. The empty default keeps a column
    // in place when a text is absent, as for update_app, whose Vietnamese column is blank between
    // two bars.
    for (const char* language : {"value_zh", "value_zh_tw", "english", "Vietnamese", "Portuguese"})
      line += " | " + XMLUtil::tryGetString(*reader, language, "");
    Say(line);
  }
  return 0;
}

// Everything up to Save must reach the next process and everything after it must not. ReadSettings
// uses the same keys and value types, so the two functions have to change together.
int WriteSettings() {
  Cache::Set("player_name", "Nguyễn 小明");
  Cache::JsonSet("recent_servers", "s1", "华东一区");
  Cache::JsonSet("recent_servers", "s2", "Máy chủ 2");
  PrefsTools::Set<int32_t>("LANGUAGE_TYPE", 3);
  PrefsTools::Set<float>("SOUND_VOLUME_FACTOR", 0.35f);
  PrefsTools::Set<std::string>("isFirstTime", "0");
  std::string secret = "token-1234";
  // The encrypted bytes are written as hex digits so that they can be kept as a text value;
  // FromHex turns them back before decryption.
  Cache::Set("secret", engine::crypto::ToHex(AESEncrypt::Encrypt({secret.begin(), secret.end()})));
  PrefsTools::Save();
  // After the save and never saved: lost when the process ends.
  PrefsTools::Set<int32_t>("LANGUAGE_TYPE", 4);
  // This key is new, while the one above changes a stored value, so the next process can show that
  // neither an addition nor a change is kept without a save.
  Cache::Set("unsaved", "x");
  Say("saved");
  std::fflush(stdout);
  return 0;
}

// Reads two digits per byte, so "0aff" gives 10 and 255. An odd last digit is dropped and an empty
// text gives no bytes; a pair such as "zz" makes std::stoi throw. Adding 1 to i, instead of
// subtracting 1 from the size, avoids wrapping round when the text is empty.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The fallbacks "?" and "absent" differ from the values written, so a lost value is visible in the
// output. The status is 0 in either case; the caller has to compare the lines.
int ReadSettings() {
  Say("player_name " + Cache::Get("player_name", "?"));
  Say("s1 " + Cache::JsonGet("recent_servers", "s1", "?"));
  Say("s2 " + Cache::JsonGet("recent_servers", "s2", "?"));
  Say("LANGUAGE_TYPE " + std::to_string(PrefsTools::Get<int32_t>("LANGUAGE_TYPE")));
  Say("SOUND_VOLUME_FACTOR " + FloatToText(PrefsTools::Get<float>("SOUND_VOLUME_FACTOR")));
  Say("isFirstTime " + PrefsTools::Get<std::string>("isFirstTime"));
  Say("unsaved " + Cache::Get("unsaved", "absent"));
  auto secret = AESEncrypt::Decrypt(FromHex(Cache::Get("secret", "")));
  Say("secret " + (secret ? std::string(secret->begin(), secret->end()) : "undecryptable: " + secret.Error()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  // Only "tables" takes a second folder. Checking the exact argument count here is what allows
  // argv[2] and argv[3] to be used below.
  bool tables = mode == "tables" && argc == 4;
  if (!tables && !((mode == "write-settings" || mode == "read-settings") && argc == 3)) {
    std::fprintf(stderr, "usage: %s tables DATA_DIR PACKAGED_DIR | write-settings DATA_DIR | read-settings DATA_DIR\n", argv[0]);
    return 2;
  }
  engine::Log::SetMainThread();
  engine::Log::SetTerminalOutput(false);
  // Atomic because the subscriber may be called from any thread. It is subscribed before the
  // folders are set and the mode runs, so errors from both are counted.
  std::atomic<int> errors = 0;
  (void)engine::Log::SubscribeAnyThread([&](const std::string& text, const std::string&, engine::LogType type) {
    if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
    ++errors;
    // The text goes to standard error, since the test reads standard output and compares it line
    // by line.
    std::fprintf(stderr, "error: %s\n", text.c_str());
  });
  // The settings modes have no packaged folder, so the data folder fills all three places.
  engine::DataPaths::SetCurrent({argv[2], tables ? argv[3] : argv[2], argv[2]});
  int status = tables ? Tables() : mode == "write-settings" ? WriteSettings() : ReadSettings();
  Say("errors " + std::to_string(errors.load()));
  return status;
}
