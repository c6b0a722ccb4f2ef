// Loads arbitrary bytes as a config table (tables arrive in downloaded bundles): every field
// kind, enumerations, keys and duplicate keys, and the forward reader over the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/reflection_builder.h"
#include "engine/log/log.h"
#include "framework/resources/config_file.h"
#include "framework/resources/xml_util.h"

// The gap between 0 and 7 leaves numbers in the input that match no enumerator, besides texts that
// match no name.
enum class FuzzKind { A = 0, B = 7 };

// One field for each integer width in both signs, both floating types, an enumeration, a flag and
// a text, so that a single row reaches every conversion. The key comes straight from the input, so
// it may be empty or repeat.
struct FuzzRow : ConfigItem {
  std::string key;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  int8_t i8 = 0;
  float f32 = 0;
  double f64 = 0;
  FuzzKind kind = FuzzKind::A;
  bool flag = false;
  std::string GetKey() const override { return key; }
};

const engine::TypeInfo& Reflect(engine::TypeTag<FuzzKind>) {
  // The function-local static makes Register run once, on the first call; later calls return the
  // same description.
  static const engine::TypeInfo& type =
      engine::EnumBuilder<FuzzKind>("fuzz.FuzzKind").Entry("A", FuzzKind::A).Entry("B", FuzzKind::B).Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<FuzzRow>) {
  // These names are what attributes are matched against, letter for letter, so a field added to
  // FuzzRow stays at its default until it is listed here.
  static const engine::TypeInfo& type = engine::TypeBuilder<FuzzRow>("fuzz.FuzzRow")
                                            .Field("key", &FuzzRow::key)
                                            .Field("i64", &FuzzRow::i64)
                                            .Field("u64", &FuzzRow::u64)
                                            .Field("i32", &FuzzRow::i32)
                                            .Field("u32", &FuzzRow::u32)
                                            .Field("i16", &FuzzRow::i16)
                                            .Field("u16", &FuzzRow::u16)
                                            .Field("u8", &FuzzRow::u8)
                                            .Field("i8", &FuzzRow::i8)
                                            .Field("f32", &FuzzRow::f32)
                                            .Field("f64", &FuzzRow::f64)
                                            .Field("kind", &FuzzRow::kind)
                                            .Field("flag", &FuzzRow::flag)
                                            .Register();
  return type;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression runs the call once per process, in the static's initializer, and yields
  // true only to give the variable a value.
  static const bool quiet = (engine::Log::SetTerminalOutput(false), true);
  (void)quiet;
  // The view borrows the input bytes, which carry no terminating zero.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = XMLUtil::getXMLFromString(text);
  if (document) {
    // A new table for every input, so no row carries over into the next run and a failure can be
    // replayed from its input alone.
    ConfigFile<FuzzRow> table("fuzz");  // no config bundle: starts empty
    (void)table.InitFile(*document);
    // Looks up each key taken from the input, so that lookup runs as well as iteration.
    for (const auto& entry : table.GetAllItems()) (void)table.GetItem(entry.key);
  }
  // Runs even when the document above was refused, since the reader may get some way into text
  // that fails as a whole.
  if (auto reader = XMLUtil::GetXMLFromString(text)) {
    while (reader->Read()) {
      if (XMLUtil::filterElement(*reader)) continue;
      (void)XMLUtil::tryGetInt32(*reader, "i32", 0);
      (void)XMLUtil::tryGetFloat(*reader, "f32", 0);
    }
  }
  // libFuzzer expects 0 for an input that was handled, refused tables included.
  return 0;
}
