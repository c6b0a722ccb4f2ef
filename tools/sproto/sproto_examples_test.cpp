// Every case of the reference vectors, through the library and through the sproto program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/platform/file_test_util.h"
#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_rpc.h"
#include "tools/sproto/sproto_json.h"

using nlohmann::json;

namespace {

using engine::testing::ReadText;

// EXPECT_TRUE is used because the ASSERT macros only work in functions returning void. A bad
// vector string therefore fails the test but still returns the bytes parsed before the bad digit,
// or none when the length is odd.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(FromHex(text, bytes, error)) << error;
  return bytes;
}

// What one run of the program left behind; status stays -1 until Tool has decoded the wait status.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// The vectors are parsed, and the schemas written and imported, once for the whole suite. The
// process id in the folder name keeps two test processes apart, but tests inside one process share
// the folder and its stdin, stdout and stderr files, so Tool runs must not overlap.
class Examples : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_examples = new json(json::parse(ReadText(SPROTO_EXAMPLES_PATH)));
    s_dir = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                      ("sproto_examples_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*s_dir);
    s_schemas = new std::map<std::string, std::shared_ptr<const SpTypeManager>>();
    for (const auto& [name, text] : (*s_examples)["schemas"].items()) {
      // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
      // file before the program reads it. Each schema exists twice: as a file for the program and
      // as an imported manager for the library calls.
      std::ofstream(*s_dir / (name + ".sproto"), std::ios::binary) << text.get<std::string>();
      SpImportResult imported = SpTypeManager::Import(text.get<std::string>());
      // A failed import returns from the setup at once, so this schema and those after it are
      // absent from s_schemas.
      ASSERT_TRUE(imported) << name << ": " << imported.error;
      (*s_schemas)[name] = imported.manager;
    }
  }
  static void TearDownTestSuite() {
    // The error_code overload keeps a failed cleanup from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(*s_dir, ec);
  }

  static const json& Cases(const char* key) { return (*s_examples)[key]; }
  // Uses at(), so a case naming a schema that was not imported throws instead of adding a null
  // manager to the map.
  static const SpTypeManager& Schema(const json& c) { return *s_schemas->at(c["schema"].get<std::string>()); }
  static std::string SchemaFile(const json& c) { return (*s_dir / (c["schema"].get<std::string>() + ".sproto")).string(); }

  // Runs the program through the shell with its three streams tied to files, and reads the two
  // outputs back once it has ended. The shell splits args at spaces, so callers join the command,
  // paths and type names with single spaces.
  static ToolRun Tool(const std::string& args, const std::string& input) {
    std::filesystem::path in = *s_dir / "stdin", out = *s_dir / "stdout", err = *s_dir / "stderr";
    std::ofstream(in, std::ios::binary) << input;
    std::string command = std::string(TOOL_PROGRAM_PATH) + " " + args + " <" + in.string() + " >" + out.string() +
                          " 2>" + err.string();
    int raw = std::system(command.c_str());
    ToolRun run;
    // An exit gives its own code, and death by a signal gives 128 plus the signal number, so
    // signal 11 becomes 139. That keeps a crash from looking like the program's ordinary failure
    // status 1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
  }

  static json* s_examples;
  static std::filesystem::path* s_dir;
  static std::map<std::string, std::shared_ptr<const SpTypeManager>>* s_schemas;
};

json* Examples::s_examples = nullptr;
std::filesystem::path* Examples::s_dir = nullptr;
std::map<std::string, std::shared_ptr<const SpTypeManager>>* Examples::s_schemas = nullptr;

TEST_F(Examples, EncodingsAndPackedFormsMatchByteForByte) {
  // operator[] on the non-const JSON adds a null for a missing key, and looping over null runs
  // zero times. Without this check a misspelt or empty section would pass with nothing tested.
  ASSERT_FALSE(Cases("cases").empty());
  for (const json& c : Cases("cases")) {
    SCOPED_TRACE(c["description"].get<std::string>());
    const SpType* type = Schema(c).GetType(c["type"].get<std::string>());
    ASSERT_NE(type, nullptr);
    SpObject value;
    std::string error;
    ASSERT_TRUE(JsonToSpObject(*type, c["value"], value, error)) << error;
    std::vector<uint8_t> encoded;
    // The encoder appends, so the vector has to start empty for the comparison below to see this
    // case alone.
    SpEncodeResult result = SpCodec::EncodeAppend(*type, value, encoded);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ToHex(encoded), c["encoded_hex"].get<std::string>());

    std::vector<uint8_t> packed;
    SpPacker::Pack(encoded, packed);
    EXPECT_EQ(ToHex(packed), c["packed_hex"].get<std::string>());

    std::vector<uint8_t> unpacked;
    ASSERT_TRUE(SpPacker::Unpack(Hex(c["packed_hex"]), unpacked).ok);
    // Must stay an ASSERT ahead of std::equal, which reads encoded.size() bytes from unpacked and
    // would run past its end if it were shorter.
    ASSERT_GE(unpacked.size(), encoded.size());
    // Unpacked data comes in whole groups of 8 bytes: a 13-byte encoding comes back as at least
    // 16, with the extra bytes after it. That is why only the leading bytes are compared with the
    // encoding.
    EXPECT_EQ(unpacked.size() % 8, 0u);
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), unpacked.begin()));

    SpObject decoded;
    SpDecodeResult back = SpCodec::DecodeFrom(*type, Hex(c["encoded_hex"]), decoded);
    ASSERT_TRUE(back.ok) << back.error;
    // The decoder has to report that it consumed the whole encoding, not just that it succeeded.
    EXPECT_EQ(back.used, encoded.size());
    // The comparison is on JSON, so the vectors must hold values in the form SpObjectToJson
    // writes, such as $int for integers beyond 2^53.
    EXPECT_EQ(SpObjectToJson(decoded), c["value"]);
    // The padding that unpacking leaves does not change the value.
    SpObject fromUnpacked;
    ASSERT_TRUE(SpCodec::DecodeFrom(*type, unpacked, fromUnpacked).ok);
    EXPECT_EQ(fromUnpacked, decoded);
  }
}

TEST_F(Examples, ProgramEncodesDecodesAndPacksEveryCase) {
  for (const json& c : Cases("cases")) {
    SCOPED_TRACE(c["description"].get<std::string>());
    std::string typeArgs = SchemaFile(c) + " " + c["type"].get<std::string>();
    ToolRun encode = Tool("encode " + typeArgs, c["value"].dump());
    ASSERT_EQ(encode.status, 0) << encode.err;
    EXPECT_EQ(encode.out, c["encoded_hex"].get<std::string>() + "\n");

    ToolRun decode = Tool("decode " + typeArgs, c["encoded_hex"].get<std::string>());
    ASSERT_EQ(decode.status, 0) << decode.err;
    // Parsed before comparing, so key order and spacing in the program's output do not matter. The
    // hex outputs are compared as exact text, with their one newline.
    EXPECT_EQ(json::parse(decode.out), c["value"]);

    ToolRun pack = Tool("pack", c["encoded_hex"].get<std::string>());
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.out, c["packed_hex"].get<std::string>() + "\n");
  }
}

// raw_hex and unpacked_hex are separate fields because a round trip need not return the input
// length: the padding added to fill the last group of 8 stays in the unpacked bytes.
TEST_F(Examples, PackCasesThroughLibraryAndProgram) {
  for (const json& c : Cases("pack_cases")) {
    SCOPED_TRACE(c["description"].get<std::string>());
    std::vector<uint8_t> packed, unpacked;
    SpPacker::Pack(Hex(c["raw_hex"]), packed);
    EXPECT_EQ(ToHex(packed), c["packed_hex"].get<std::string>());
    ASSERT_TRUE(SpPacker::Unpack(Hex(c["packed_hex"]), unpacked).ok);
    EXPECT_EQ(ToHex(unpacked), c["unpacked_hex"].get<std::string>());

    ToolRun pack = Tool("pack", c["raw_hex"].get<std::string>());
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.out, c["packed_hex"].get<std::string>() + "\n");
    ToolRun unpack = Tool("unpack", c["packed_hex"].get<std::string>());
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_EQ(unpack.out, c["unpacked_hex"].get<std::string>() + "\n");
  }
}

TEST_F(Examples, RpcCasesDecodeToHeaderProtocolAndBody) {
  for (const json& c : Cases("rpc_cases")) {
    SCOPED_TRACE(c["description"].get<std::string>());
    std::vector<uint8_t> unpacked;
    ASSERT_TRUE(SpPacker::Unpack(Hex(c["bytes_hex"]), unpacked).ok);
    EXPECT_EQ(ToHex(unpacked), c["unpacked_hex"].get<std::string>());
    SpObject header;
    SpDecodeResult head = SpCodec::DecodeFrom(*Schema(c).GetType("package"), unpacked, header);
    ASSERT_TRUE(head.ok) << head.error;
    // The package header is decoded from the front of the whole message, and used tells where it
    // ends. Bytes after it belong to the body and must not be counted.
    EXPECT_EQ(head.used, c["header_size"].get<size_t>());
    EXPECT_EQ(SpObjectToJson(header), c["header"]);

    // Through the dispatcher, as the connection sees it.
    std::shared_ptr<const SpTypeManager> schema = s_schemas->at(c["schema"].get<std::string>());
    std::unique_ptr<SpRpc> rpc = SpRpc::Create(schema, "package");
    ASSERT_NE(rpc, nullptr);
    rpc->Attach(schema);
    bool isRequest = c["is_request"].get<bool>();
    // The vectors must give a session in each header: c is const here, and operator[] on a const
    // JSON object requires the key to exist.
    int session = c["header"]["session"].get<int>();
    // A response is matched to its protocol through the session it answers, so the session is
    // registered before Dispatch is called. A request needs no such entry.
    if (!isRequest) rpc->AddSession(session, schema->GetProtocolByName(c["protocol"].get<std::string>()), 0);
    // The client never waits on session 0, so such a response has no pending request.
    if (isRequest || session != 0) {
      std::vector<uint8_t> bytes = Hex(c["bytes_hex"]);
      std::optional<SpRpcResult> result = rpc->Dispatch(SpStream(bytes, 0, static_cast<int>(bytes.size()), static_cast<int>(bytes.size())));
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->Op, isRequest ? SpRpcOp::Request : SpRpcOp::Response);
      EXPECT_EQ(result->Session, session);
      ASSERT_NE(result->Protocol, nullptr);
      EXPECT_EQ(result->Protocol->Name, c["protocol"].get<std::string>());
      // A message without a body has a null Arg, which is compared as JSON null.
      EXPECT_EQ(result->Arg ? SpObjectToJson(*result->Arg) : json(nullptr), c["body"]);
    }

    // The program handles a single message and has no pending sessions to look in, so for a
    // response the protocol is named on the command line.
    std::string args = "rpc-decode " + SchemaFile(c) + (isRequest ? "" : " --response " + c["protocol"].get<std::string>());
    ToolRun run = Tool(args, c["bytes_hex"].get<std::string>());
    ASSERT_EQ(run.status, 0) << run.err;
    json expected = {{"header", c["header"]}, {"protocol", c["protocol"]}, {"is_request", isRequest}, {"body", c["body"]}};
    EXPECT_EQ(json::parse(run.out), expected);
  }
}

TEST_F(Examples, InvalidInputsAreRejected) {
  for (const json& c : Cases("invalid")) {
    SCOPED_TRACE(c["description"].get<std::string>());
    SpObject decoded;
    SpDecodeResult result = SpCodec::DecodeFrom(*Schema(c).GetType(c["type"].get<std::string>()), Hex(c["bytes_hex"]), decoded);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());

    ToolRun run = Tool("decode " + SchemaFile(c) + " " + c["type"].get<std::string>(), c["bytes_hex"].get<std::string>());
    // Exactly 1 is expected, not just any non-zero status, so a crash or a usage error cannot pass
    // as a clean refusal.
    EXPECT_EQ(run.status, 1);
    // Nothing may reach stdout on failure, not even the start of a JSON object.
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// Deep input must be refused where the codec stops, not recursed into until the stack ends.
TEST_F(Examples, EncodeRefusesJsonNestedDeeperThanTheCodec) {
  // Wraps inner in depth copies of open and close: nest(2, "{\"child\":", "}", "{}") gives
  // {"child":{"child":{}}}.
  auto nest = [](int depth, const std::string& open, const std::string& close, const std::string& inner) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  std::string schema = (*s_dir / "TEST.sproto").string();
  struct Case {
    const char* name;
    std::string json;
    int status;
    const char* err;
  };
  // The outermost object is at depth 0, so MAX_DEPTH wrappers put the innermost {} at exactly
  // MAX_DEPTH, which is still accepted; one more is refused. The array case stops at the first
  // element of inners, which is an array where a struct is expected, and the error only names its
  // kind. The expected text also pins the limit at 64.
  const Case cases[] = {
      {"at the limit", nest(SpCodec::MAX_DEPTH, "{\"child\":", "}", "{}"), 0, ""},
      {"one past the limit", nest(SpCodec::MAX_DEPTH + 1, "{\"child\":", "}", "{}"), 1, "nested deeper than 64"},
      {"two hundred thousand structs", nest(200000, "{\"child\":", "}", "{}"), 1, "nested deeper than 64"},
      {"two hundred thousand arrays", "{\"inners\":" + nest(200000, "[", "]", "") + "}", 1, "expected an object, got an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun run = Tool("encode " + schema + " Nested", c.json);
    EXPECT_EQ(run.status, c.status) << run.err;
    // An empty expected text matches whatever stderr holds, so the passing case is judged by its
    // status alone.
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.err));
  }
}

}  // namespace
