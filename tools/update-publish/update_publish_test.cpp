/*
 * Checks version comparison, key handling and pack publishing against real files in a temporary
 * folder. The fixture lays out two small resource trees, and the tests publish from one to the
 * other, then read back the zip, the list and the signatures. The last test drives the built
 * program through a shell instead of calling the library.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/atomic_file.h"
#include "engine/platform/crypto.h"
#include "engine/platform/file_test_util.h"
#include "engine/platform/json_text.h"
#include "engine/platform/zip_reader.h"
#include "tools/update-publish/pack_publisher.h"
#include "tools/update-publish/release_version.h"
#include "tools/update-publish/signing_key.h"

namespace update_publish {
namespace {

namespace fs = std::filesystem;
namespace crypto = engine::crypto;

using engine::testing::TempDir;

std::string Read(const fs::path& file) { return engine::ReadWholeFile(file).Value(); }

nlohmann::json ReadList(const fs::path& site) { return engine::ParseJson(Read(site / "update_list.json")).Value(); }

// Verifies with the public key derived from the seed file, not with the .pub file, and reads the
// signature as raw bytes.
bool SignatureHolds(const fs::path& keyFile, const fs::path& file) {
  auto publicKey = LoadKey(keyFile).Value().publicKey;
  const std::string signature = Read(file.string() + ".sig");
  return engine::crypto::Ed25519Verify(publicKey, crypto::AsBytes(Read(file)), crypto::AsBytes(signature)).Ok();
}

// Keeps the order of the archive's entries, so comparing the result with a list checks the sorting
// too.
std::vector<std::string> ZipNames(const fs::path& zip) {
  auto reader = engine::ZipReader::OpenFile(zip);
  std::vector<std::string> names;
  for (const auto& entry : reader.Value().Entries()) names.push_back(entry.name);
  return names;
}

TEST(CompareVersions, MissingPartsCountAsZero) {
  const std::tuple<const char*, const char*, int> cases[] = {
      {"1.0.0.10", "1.0.0.9", 1}, {"1.0.0.9", "1.0.0.10", -1}, {"1.2", "1.2.5", -1},
      {"1.0", "1.0.0.1", -1},     {"1.0.0.0", "1.0", 0},       {"2", "1.9.9.9", 1},
  };
  for (const auto& [a, b, expected] : cases) EXPECT_EQ(CompareVersions(a, b), expected) << a << " vs " << b;
  // Each text breaks the parser in its own way: no part at all, an empty middle part, a letter, an
  // empty last part after the dot, a sign, a number one above the 32-bit maximum of 4294967295,
  // and a leading space.
  for (const char* bad : {"", "1..2", "1.a", "1.0.", "-1.0", "4294967296.0", " 1.0"}) {
    EXPECT_FALSE(IsVersion(bad)) << bad;
    EXPECT_FALSE(CompareVersions(bad, "1.0")) << bad;
  }
}

class PublishTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialized in declaration order, and the two paths
  // below are built from it.
  TempDir tree{"publish"};
  fs::path site = tree / "site";
  fs::path key = tree / "keys/release.key";

  // Going from v0 to v1, one file stays the same, one changes, one disappears and one is added in
  // a subfolder. Publishing from "empty" makes every file of the other tree count as new.
  void SetUp() override {
    tree.Write("v0/keep.txt", "same");
    tree.Write("v0/change.txt", "old");
    tree.Write("v0/gone.txt", "bye");
    tree.Write("v1/keep.txt", "same");
    tree.Write("v1/change.txt", "new");
    tree.Write("v1/GUI/added.prefab", "{}");
    fs::create_directories(tree / "empty");
    // Opening a file for creation does not make its parent folder, so GenerateKey would fail
    // without this. The site folder is left out on purpose of the layout: a first publish starts
    // without one.
    fs::create_directories(key.parent_path());
  }

  PackRequest Request(const std::string& res, const std::string& from, const std::string& to) {
    PackRequest request;
    request.appVersion = "1.0.0.0";
    request.resVersion = res;
    request.from = tree / from;
    request.to = tree / to;
    // Has no trailing slash, yet the expected url has one before the file name; the program test
    // passes a base URL that ends in a slash.
    request.baseUrl = "https://cdn.example/game";
    request.site = site;
    return request;
  }
};

TEST_F(PublishTest, PacksWhatChangedNamedByItsMd5AndSignsTheListAndAssembly) {
  ASSERT_TRUE(GenerateKey(key).Ok());
  PackRequest first = Request("1.0.0.1", "empty", "v0");
  first.keyFile = key;
  first.appUrl = "https://store.example/app";
  auto firstPack = PublishPack(first);
  ASSERT_TRUE(firstPack) << firstPack.Error();

  PackRequest second = Request("1.0.0.2", "v0", "v1");
  second.keyFile = key;
  second.assembly = tree.Write("build/HotFix_Project.dll", "MZ assembly bytes");
  auto pack = PublishPack(second);
  ASSERT_TRUE(pack) << pack.Error();

  // The order is by byte value, so the capital "G" comes before the small "c". The unchanged
  // keep.txt must not appear.
  EXPECT_EQ(pack->entries, (std::vector<std::string>{"GUI/added.prefab", "change.txt"}));
  EXPECT_EQ(pack->removed, std::vector<std::string>{"gone.txt"});
  const fs::path zip = site / (pack->md5 + ".zip");
  // Hashes the finished zip again, since the name has to match the bytes a client downloads, not
  // the bytes of the packed files.
  EXPECT_EQ(crypto::ToHex(crypto::Md5File(zip).Value()), pack->md5);
  EXPECT_EQ(pack->size, static_cast<int64_t>(fs::file_size(zip)));
  EXPECT_EQ(pack->url, "https://cdn.example/game/" + pack->md5 + ".zip");
  EXPECT_EQ(ZipNames(zip), pack->entries);

  nlohmann::json list = ReadList(site);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["appVersion"], "1.0.0.0");
  EXPECT_EQ(list[0]["appUrl"], "https://store.example/app");
  ASSERT_EQ(list[0]["updateList"].size(), 2u);
  EXPECT_EQ(list[0]["updateList"][0]["resVersion"], "1.0.0.1");
  // Compares the whole object, so an extra or missing field fails as well as a wrong value.
  EXPECT_EQ(list[0]["updateList"][1], (nlohmann::json{{"resVersion", "1.0.0.2"}, {"md5", pack->md5}, {"size", pack->size}, {"url", pack->url}}));

  EXPECT_TRUE(SignatureHolds(key, site / "update_list.json"));
  EXPECT_EQ(Read(site / "HotFix_Project.dll"), "MZ assembly bytes");
  EXPECT_TRUE(SignatureHolds(key, site / "HotFix_Project.dll"));
  // An Ed25519 signature is 64 raw bytes; a hexadecimal one would take 128.
  EXPECT_EQ(fs::file_size(site / "update_list.json.sig"), 64u);

  // A tampered list no longer matches its signature.
  std::string tampered = Read(site / "update_list.json");
  tampered[tampered.find("1.0.0.2")] = '9';
  tree.Write("site/update_list.json", tampered);
  EXPECT_FALSE(SignatureHolds(key, site / "update_list.json"));
}

TEST_F(PublishTest, ExtendsAnExistingListKeepingEveryEarlierEntry) {
  const std::string earlier = R"([{"appVersion":"0.9.0.0","appUrl":"u","updateList":[{"resVersion":"0.9.0.5","md5":"x","size":1,"url":"v"}],"note":"kept"},
                                 {"appVersion":"1.0","updateList":[{"resVersion":"1.0.0.3","md5":"y","size":2,"url":"w"}]}])";
  tree.Write("site/update_list.json", earlier);
  auto pack = PublishPack(Request("1.0.0.4", "v0", "v1"));
  ASSERT_TRUE(pack) << pack.Error();
  nlohmann::json list = ReadList(site);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], nlohmann::json::parse(earlier)[0]);
  EXPECT_EQ(list[1]["appVersion"], "1.0") << "1.0 and 1.0.0.0 are the same app version";
  ASSERT_EQ(list[1]["updateList"].size(), 2u);
  EXPECT_EQ(list[1]["updateList"][1]["resVersion"], "1.0.0.4");
}

TEST_F(PublishTest, RefusalsWriteNothing) {
  // The list has no .sig beside it, so the requests below need no key and each reaches the refusal
  // it is meant for.
  tree.Write("site/update_list.json", R"([{"appVersion":"1.0.0.0","updateList":[{"resVersion":"1.0.0.3","md5":"y","size":2,"url":"w"}]}])");
  tree.Write("cache/version.txt", "1.0.0.9");
  tree.Write("slashed/a\\b.txt", "x");
  fs::create_directories(tree / "linked");
  // The link's target does not matter, as creating a symbolic link does not check that it exists.
  fs::create_symlink("/etc/hostname", tree / "linked/host");
  struct Case {
    const char* name;
    PackRequest request;
    const char* error;
  };
  // Each bad request differs from a publishable one in a single field, so the error can come from
  // that field alone.
  PackRequest badUrl = Request("1.0.0.4", "v0", "v1");
  badUrl.baseUrl = "file:///srv/site";
  PackRequest badApp = Request("1.0.0.4", "v0", "v1");
  badApp.appVersion = "1.x";
  const std::vector<Case> cases = {
      {"equal res version", Request("1.0.0.3", "v0", "v1"), "is not above 1.0.0.3"},
      {"equal with a missing part", Request("1.0.0.3.0", "v0", "v1"), "is not above 1.0.0.3"},
      {"lower res version", Request("1.0.0.2", "v0", "v1"), "is not above"},
      {"nothing changed", Request("1.0.0.4", "v1", "v1"), "nothing changed"},
      {"the version cache file", Request("1.0.0.4", "empty", "cache"), "version cache file"},
      {"a backslash", Request("1.0.0.4", "empty", "slashed"), "backslash"},
      {"a link", Request("1.0.0.4", "empty", "linked"), "links are not packed"},
      {"no such folder", Request("1.0.0.4", "empty", "missing"), "not a folder"},
      {"not http", badUrl, "--base-url"},
      {"bad app version", badApp, "--app-version 1.x"},
  };
  const std::string listBefore = Read(site / "update_list.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = PublishPack(c.request);
    ASSERT_FALSE(result);
    EXPECT_NE(result.Error().find(c.error), std::string::npos) << result.Error();
    EXPECT_EQ(Read(site / "update_list.json"), listBefore);
    // Counting the folder's entries also catches a leftover zip or temporary file, which comparing
    // the list would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(site), fs::directory_iterator()), 1) << "only the list";
  }
}

TEST_F(PublishTest, ASignedSiteNeedsTheKeyAndKeysAreNeverReplaced) {
  ASSERT_TRUE(GenerateKey(key).Ok());
  const std::string publicKey = Read(key.string() + ".pub");
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::others_read, fs::perms::none);
  auto again = GenerateKey(key);
  ASSERT_FALSE(again);
  EXPECT_NE(again.Error().find("already there"), std::string::npos);
  EXPECT_EQ(Read(key.string() + ".pub"), publicKey);

  // This first keyed publish writes the list's signature, which turns the site into a signed one
  // for the steps below.
  PackRequest keyed = Request("1.0.0.1", "empty", "v0");
  keyed.keyFile = key;
  ASSERT_TRUE(PublishPack(keyed).Ok());
  auto unsignedPack = PublishPack(Request("1.0.0.2", "v0", "v1"));
  ASSERT_FALSE(unsignedPack);
  EXPECT_NE(unsignedPack.Error().find("--key"), std::string::npos);
  // The old signature still matching shows that the refused publish left the list as it was.
  EXPECT_TRUE(SignatureHolds(key, site / "update_list.json"));

  // After trimming the line feed, 7 characters remain instead of 64, so LoadKey fails on the
  // length and puts the file's path in the message.
  tree.Write("keys/broken.key", "not hex\n");
  PackRequest broken = Request("1.0.0.2", "v0", "v1");
  broken.keyFile = tree / "keys/broken.key";
  auto refused = PublishPack(broken);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.Error().find("broken.key"), std::string::npos);
}

// Runs the tool as a user would, checking exit codes and printed text. Output and errors go to one
// file, so the reason is found whichever stream it was printed on.
TEST_F(PublishTest, TheProgramReportsThePackAndFailsWithTheReason) {
  const std::string program = TOOL_PROGRAM_PATH;
  const std::string out = (tree / "out.txt").string();
  const std::string command = program + " pack --app-version 1.0.0.0 --res-version 1.0.0.1 --from '" + (tree / "empty").string() +
                              "' --to '" + (tree / "v0").string() + "' --base-url http://127.0.0.1:1/ --out '" + site.string() +
                              "' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Read(out);
  // v0 holds three files, and all are new compared with the empty folder.
  EXPECT_NE(Read(out).find("3 files"), std::string::npos) << Read(out);
  // The redirection empties the output file first, so the text read next comes from this second
  // run alone.
  EXPECT_NE(std::system(command.c_str()), 0) << "the same res version again";
  EXPECT_NE(Read(out).find("is not above 1.0.0.1"), std::string::npos) << Read(out);
  // Leaves out the other options, which must give a failing exit code.
  EXPECT_NE(std::system((program + " pack --to x > /dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace update_publish
