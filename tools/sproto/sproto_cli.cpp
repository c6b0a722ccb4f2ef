/*
 * Converts sproto data between JSON, hex and packed hex on the command line. RunSprotoCli calls
 * Run, which picks the command, loads a schema where one is needed, reads stdin to its end and
 * writes the result as its last step, so a command that fails on its input prints no partial
 * result. Helpers report trouble by throwing CliError, which RunSprotoCli turns into a message on
 * stderr and status 1.
 */
#include "tools/sproto/sproto_cli.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_type.h"
#include "tools/sproto/sproto_json.h"

using nlohmann::json;

namespace {

// Not derived from std::exception, so RunSprotoCli needs a handler of its own for it.
struct CliError {
  std::string message;
};

const char USAGE[] =
    "usage: sproto encode SCHEMA_FILE TYPE | decode SCHEMA_FILE TYPE | pack | unpack | "
    "rpc-decode SCHEMA_FILE [--response PROTOCOL]";

std::string ReadAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()); }

std::shared_ptr<const SpTypeManager> LoadSchema(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw CliError{"cannot read schema file " + path};
  SpImportResult imported = SpTypeManager::Import(ReadAll(file));
  if (!imported) throw CliError{path + ": " + imported.error};
  return imported.manager;
}

// The result is a reference to a type owned by the schema, so the caller must hold the pointer
// from LoadSchema while using it.
const SpType& FindType(const SpTypeManager& schema, const std::string& name, const std::string& path) {
  const SpType* type = schema.GetType(name);
  if (!type) throw CliError{"no type '" + name + "' in " + path};
  return *type;
}

std::vector<uint8_t> ReadHex(std::istream& in) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!FromHex(ReadAll(in), bytes, error)) throw CliError{"stdin: " + error};
  return bytes;
}

// Bytes that are not valid UTF-8 are replaced instead of making dump throw; the indent of -1 keeps
// the text on one line.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// count includes the command itself: "decode SCHEMA_FILE TYPE" is 3.
void Expect(const std::vector<std::string>& args, size_t count) {
  if (args.size() != count) throw CliError{USAGE};
}

// A null type means that the protocol declares no such body; the result is then JSON null, and
// rest is not looked at.
json DecodeBody(const SpType* type, std::span<const uint8_t> rest, const std::string& what) {
  if (!type) return nullptr;
  SpObject body;
  SpDecodeResult decoded = SpCodec::DecodeFrom(*type, rest, body);
  if (!decoded.ok) throw CliError{what + " body: " + decoded.error};
  return SpObjectToJson(body);
}

// Unpacks a whole message, decodes the "package" header at its front and then the body behind it.
// A header with a "type" tag marks a request, whose protocol is looked up by that tag; without one
// the message is taken as a response, and the caller has to name the protocol.
void RpcDecode(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--response")) throw CliError{USAGE};
  auto schema = LoadSchema(args[1]);
  const SpType& headerType = FindType(*schema, "package", args[1]);
  std::vector<uint8_t> unpacked;
  SpUnpackResult unpackResult = SpPacker::Unpack(ReadHex(in), unpacked);
  if (!unpackResult.ok) throw CliError{"unpack: " + unpackResult.error};

  SpObject header;
  SpDecodeResult decoded = SpCodec::DecodeFrom(headerType, unpacked, header);
  if (!decoded.ok) throw CliError{"header: " + decoded.error};
  // used is the length of the header: if it took 7 of 20 bytes, rest views the last 13. The view
  // points into unpacked, which must not change from here on.
  std::span<const uint8_t> rest = std::span<const uint8_t>(unpacked).subspan(decoded.used);

  json result;
  result["header"] = SpObjectToJson(header);
  const SpObject* typeValue = header.Get("type");
  result["is_request"] = typeValue != nullptr;
  const SpProtocol* protocol = nullptr;
  if (typeValue) {
    // The order matters: AsInt runs only on an integer, and protocol is set by the assignment
    // inside the test.
    if (!typeValue->IsInt() || !(protocol = schema->GetProtocolByTag(typeValue->AsInt()))) {
      throw CliError{"no protocol with tag " + Dump(SpObjectToJson(*typeValue)) + " in " + args[1]};
    }
    result["body"] = DecodeBody(protocol->Request, rest, protocol->Name + " request");
  } else if (args.size() == 4) {
    // The name comes from --response; when the header has a type, that option has no effect.
    protocol = schema->GetProtocolByName(args[3]);
    if (!protocol) throw CliError{"no protocol '" + args[3] + "' in " + args[1]};
    result["body"] = DecodeBody(protocol->Response, rest, protocol->Name + " response");
  } else {
    // With no protocol named, the header is still shown and the body is null.
    result["body"] = nullptr;
  }
  result["protocol"] = protocol ? json(protocol->Name) : json(nullptr);
  out << Dump(result) << "\n";
}

void Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out) {
  if (args.empty()) throw CliError{USAGE};
  const std::string& command = args[0];
  if (command == "encode") {
    Expect(args, 3);
    auto schema = LoadSchema(args[1]);
    const SpType& type = FindType(*schema, args[2], args[1]);
    json value;
    try {
      value = json::parse(ReadAll(in));
    } catch (const json::exception& e) {
      // Caught here so that the message names stdin as the source.
      throw CliError{std::string("stdin: bad JSON: ") + e.what()};
    }
    SpObject object;
    std::string error;
    if (!JsonToSpObject(type, value, object, error)) throw CliError{error};
    std::vector<uint8_t> bytes;
    SpEncodeResult encoded = SpCodec::EncodeAppend(type, object, bytes);
    if (!encoded.ok) throw CliError{"encode: " + encoded.error};
    out << ToHex(bytes) << "\n";
  } else if (command == "decode") {
    Expect(args, 3);
    auto schema = LoadSchema(args[1]);
    const SpType& type = FindType(*schema, args[2], args[1]);
    SpObject object;
    SpDecodeResult decoded = SpCodec::DecodeFrom(type, ReadHex(in), object);
    if (!decoded.ok) throw CliError{"decode: " + decoded.error};
    out << Dump(SpObjectToJson(object)) << "\n";
  } else if (command == "pack") {
    Expect(args, 1);
    std::vector<uint8_t> packed;
    SpPacker::Pack(ReadHex(in), packed);
    out << ToHex(packed) << "\n";
  } else if (command == "unpack") {
    Expect(args, 1);
    std::vector<uint8_t> unpacked;
    SpUnpackResult result = SpPacker::Unpack(ReadHex(in), unpacked);
    if (!result.ok) throw CliError{"unpack: " + result.error};
    out << ToHex(unpacked) << "\n";
  } else if (command == "rpc-decode") {
    RpcDecode(args, in, out);
  } else {
    throw CliError{"unknown command '" + command + "'; " + USAGE};
  }
}

}  // namespace

int RunSprotoCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  try {
    Run(args, in, out);
    return 0;
  } catch (const CliError& error) {
    err << "sproto: " << error.message << "\n";
  } catch (const std::exception& error) {
    err << "sproto: " << error.what() << "\n";
  }
  return 1;
}
