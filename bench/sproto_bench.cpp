// Sproto encode, decode, pack and unpack of three messages, each beside memcpy of the same
// bytes: (a) the "sayhello" request, (b) a 40-field struct with nested arrays, (c) a 64 KiB
// binary field. Pack and unpack go through the stream forms the connection uses.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_stream_cache.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {

using ArgType = SpObject::ArgType;

struct Message {
  std::shared_ptr<const SpTypeManager> schema;
  const SpType* type = nullptr;
  SpObject value;
  std::vector<uint8_t> encoded;
  std::vector<uint8_t> packed;
};

std::string WideSchema() {
  std::string text = ".Point { x 0 : integer  y 1 : integer }\n.Wide {\n";
  const char* kinds[] = {"integer", "string", "boolean", "double", "*integer", "*string", "Point", "*Point"};
  for (int i = 0; i < 40; ++i) {
    std::string tag = std::to_string(i);
    text.append("  f").append(tag).append(" ").append(tag).append(" : ").append(kinds[i % 8]).append("\n");
  }
  text += "}\n.Blob { data 0 : binary }\n";
  return text;
}

SpObject WideValue() {
  SpObject value(ArgType::Table, {});
  for (int i = 0; i < 40; ++i) {
    std::string key("f");
    key += std::to_string(i);
    switch (i % 8) {
      case 0: value.Insert(key, i * 100003); break;
      case 1: value.Insert(key, std::string("field value ").append(std::to_string(i))); break;
      case 2: value.Insert(key, i % 3 == 0); break;
      case 3: value.Insert(key, i * 1.25); break;
      case 4: value.Insert(key, SpObject(ArgType::Array, {1, 70000, -5, i})); break;
      case 5: value.Insert(key, SpObject(ArgType::Array, {"a", "bb", "ccc"})); break;
      case 6: value.Insert(key, SpObject(ArgType::Table, {"x", i, "y", -i})); break;
      case 7: value.Insert(key, SpObject(ArgType::Array, {SpObject(ArgType::Table, {"x", 1}), SpObject(ArgType::Table, {"y", 2})})); break;
    }
  }
  return value;
}

Message Make(std::string_view schemaText, const char* typeName, SpObject value) {
  Message m;
  m.schema = SpTypeManager::Import(schemaText).manager;
  m.type = m.schema->GetType(typeName);
  m.value = std::move(value);
  if (!SpCodec::EncodeAppend(*m.type, m.value, m.encoded).ok) std::abort();
  SpPacker::Pack(m.encoded, m.packed);
  return m;
}

const Message& Get(int which) {
  static const Message* messages[3] = {};
  if (!messages[which]) {
    static const std::string wide = WideSchema();
    std::string blob(64 * 1024, '\0');
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 131 + 7) % 251 + 1);
    switch (which) {
      case 0: messages[0] = new Message(Make(c2s::sproto, "sayhello.request", SpObject(ArgType::Table, {"what", "hi, i am c#"}))); break;
      case 1: messages[1] = new Message(Make(wide, "Wide", WideValue())); break;
      case 2: messages[2] = new Message(Make(wide, "Blob", SpObject(ArgType::Table, {"data", SpObject::FromBytes(blob)}))); break;
    }
  }
  return *messages[which];
}

void Label(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_Encode(benchmark::State& state) {
  const Message& m = Get(static_cast<int>(state.range(0)));
  SpStream stream(static_cast<int>(m.encoded.size()));
  SpCodec codec(m.schema.get());
  for (auto _ : state) {
    stream.Reset();
    SpEncodeResult result = codec.Encode(*m.type, m.value, stream);
    benchmark::DoNotOptimize(result.size);
  }
  Label(state, m.encoded.size());
}

void BM_Decode(benchmark::State& state) {
  const Message& m = Get(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(*m.type, m.encoded, decoded);
    benchmark::DoNotOptimize(result.used);
    benchmark::DoNotOptimize(decoded);
  }
  Label(state, m.encoded.size());
}

void BM_EncodeDecode(benchmark::State& state) {
  const Message& m = Get(static_cast<int>(state.range(0)));
  SpStream stream(static_cast<int>(m.encoded.size()));
  SpCodec codec(m.schema.get());
  for (auto _ : state) {
    stream.Reset();
    (void)codec.Encode(*m.type, m.value, stream);
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(*m.type, stream.Content(), decoded);
    benchmark::DoNotOptimize(result.used);
  }
  Label(state, m.encoded.size());
}

void BM_Pack(benchmark::State& state) {
  const Message& m = Get(static_cast<int>(state.range(0)));
  SpStream input(static_cast<int>(m.encoded.size()));
  input.Write(m.encoded);
  SpStream output(static_cast<int>(SpPacker::MaxPackedSize(m.encoded.size())));
  for (auto _ : state) {
    output.Reset();
    SpPacker::Pack(input, output);
    benchmark::DoNotOptimize(output.Tail());
  }
  Label(state, m.encoded.size());
}

void BM_Unpack(benchmark::State& state) {
  const Message& m = Get(static_cast<int>(state.range(0)));
  SpStream input(static_cast<int>(m.packed.size()));
  input.Write(m.packed);
  input.Rewind();
  for (auto _ : state) {
    std::unique_ptr<SpStream> unpacked = SpPacker::Unpack(input);
    benchmark::DoNotOptimize(unpacked->Tail());
    SpStreamCache::Collect(std::move(unpacked));
  }
  Label(state, m.encoded.size());
}

void BM_Memcpy(benchmark::State& state) {
  const Message& m = Get(static_cast<int>(state.range(0)));
  std::vector<uint8_t> out(m.encoded.size());
  for (auto _ : state) {
    std::memcpy(out.data(), m.encoded.data(), m.encoded.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Label(state, m.encoded.size());
}

// Argument: 0 sayhello, 1 forty fields, 2 64 KiB binary.
BENCHMARK(BM_Memcpy)->DenseRange(0, 2);
BENCHMARK(BM_Encode)->DenseRange(0, 2);
BENCHMARK(BM_Decode)->DenseRange(0, 2);
BENCHMARK(BM_EncodeDecode)->DenseRange(0, 2);
BENCHMARK(BM_Pack)->DenseRange(0, 2);
BENCHMARK(BM_Unpack)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
