// update-publish: makes Ed25519 keys and publishes resource packs into a release site folder.

#include <iostream>
#include <string>
#include <vector>

#include "tools/update-publish/pack_publisher.h"
#include "tools/update-publish/signing_key.h"

namespace {

const char* const USAGE =
    "usage: update-publish keygen KEYFILE\n"
    "       update-publish pack --app-version A --res-version R --from OLD_DIR --to NEW_DIR\n"
    "                           --base-url URL --out SITE_DIR [--key KEYFILE] [--assembly FILE]\n"
    "                           [--app-url URL]\n";

// Returns the exit status so that callers can print and leave in one statement. Status 1 means the
// command failed; main keeps 2 for a command line it does not recognise.
int Fail(const std::string& message) {
  std::cerr << "update-publish: " << message << "\n";
  return 1;
}

// Reads strict flag and value pairs, so there are no flags without a value. A repeated flag keeps
// its last value.
int Pack(const std::vector<std::string>& args) {
  update_publish::PackRequest request;
  for (size_t i = 0; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Fail("missing value after " + args[i]);
    const std::string& flag = args[i];
    const std::string& value = args[i + 1];
    if (flag == "--app-version") request.appVersion = value;
    else if (flag == "--res-version") request.resVersion = value;
    else if (flag == "--from") request.from = value;
    else if (flag == "--to") request.to = value;
    else if (flag == "--base-url") request.baseUrl = value;
    else if (flag == "--out") request.site = value;
    else if (flag == "--key") request.keyFile = value;
    else if (flag == "--assembly") request.assembly = value;
    else if (flag == "--app-url") request.appUrl = value;
    else return Fail("unknown argument " + flag + "\n" + USAGE);
  }
  // Only the first element spells out std::pair; the others take their type from it. An empty
  // value counts as missing, and the first gap in this order is reported. --key, --assembly and
  // --app-url are optional and so not listed.
  for (auto [value, flag] : {std::pair{request.appVersion.empty(), "--app-version"}, {request.resVersion.empty(), "--res-version"},
                             {request.from.empty(), "--from"}, {request.to.empty(), "--to"},
                             {request.baseUrl.empty(), "--base-url"}, {request.site.empty(), "--out"}}) {
    if (value) return Fail(std::string(flag) + " is required\n" + USAGE);
  }
  auto result = update_publish::PublishPack(request);
  if (!result) return Fail(result.Error());
  // Removed files are warnings on stderr: the pack has already been published and the status stays
  // 0.
  for (const std::string& name : result->removed) {
    std::cerr << "update-publish: warning: " << name << " was removed, but a pack cannot delete it from clients\n";
  }
  std::cout << "pack " << result->md5 << ".zip: " << result->entries.size() << " files, " << result->size << " bytes, res "
            << request.resVersion << " for app " << request.appVersion << "\n"
            << "url " << result->url << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // keygen takes exactly one key file; any other count falls through to the usage text and status
  // 2.
  if (args.size() == 2 && args[0] == "keygen") {
    auto publicKey = update_publish::GenerateKey(args[1]);
    if (!publicKey) return Fail(publicKey.Error());
    std::cout << "public key " << *publicKey << "\n";
    return 0;
  }
  // Passes on what follows the word pack, so the pairs start at index 0.
  if (!args.empty() && args[0] == "pack") return Pack({args.begin() + 1, args.end()});
  std::cerr << USAGE;
  return 2;
}
