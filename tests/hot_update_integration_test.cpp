// The hot update over real loopback sockets against tools/update-server, HTTP and HTTPS, with
// the planner in this process and, for the crash cases, the client as a child process that is
// killed with SIGKILL and started again.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/web_options.h"
#include "engine/platform/crypto.h"
#include "framework/hotupdate/hot_update_test_util.h"
#include "framework/hotupdate/hot_updater.h"
#include "framework/hotupdate/version_mgr.h"
#include "tests/child_process.h"
#include "tests/update_server_fixture.h"

namespace {

namespace fs = std::filesystem;
using hotupdate_test::Md5Hex;
using hotupdate_test::ReadText;
using hotupdate_test::WriteText;
using test_support::CountContaining;
using test_support::PatternBytes;
using test_support::TempDir;
using test_support::TestCa;
using test_support::UpdateServerProcess;

// Keeps a pack's zip together with the plain files it was built from, so the same value feeds
// PublishSite and later tells ExpectInstalled what must be on disk.
struct SitePack {
  std::string resVersion;
  std::string name;   // file name on the site
  std::string bytes;  // zip
  // Path inside the archive and content of each entry; ExpectInstalled looks the same paths up
  // below UpdateFolder().
  std::vector<std::pair<std::string, std::string>> files;
};

SitePack MakeSitePack(const std::string& resVersion, std::vector<std::pair<std::string, std::string>> files) {
  SitePack pack{resVersion, "", hotupdate_test::MakePack(files), files};
  // The name comes from the zip's own MD5, so packs with different content get different files in
  // site/packs. The client's partial download is named by the same digest without ".zip", which is
  // how the tests find or plant one.
  pack.name = Md5Hex(pack.bytes) + ".zip";
  return pack;
}

// Writes the packs and the list (signed with seedHex when given) into site/.
std::string PublishSite(const fs::path& site, const std::string& baseUrl, const std::vector<SitePack>& packs,
                        const std::string& seedHex = "", const std::string& md5Override = "") {
  std::string entries;
  for (const SitePack& pack : packs) {
    WriteText(site / "packs" / pack.name, pack.bytes);
    // The comma goes in front of every entry but the first. With no packs, entries stays empty and
    // the list carries a valid, empty updateList.
    entries += std::string(entries.empty() ? "" : ",") + R"({"resVersion":")" + pack.resVersion + R"(","md5":")" +
               (md5Override.empty() ? Md5Hex(pack.bytes) : md5Override) + R"(","size":)" +
               std::to_string(pack.bytes.size()) + R"(,"url":")" + baseUrl + "packs/" + pack.name + "\"}";
  }
  std::string list = R"([{"appVersion":"1.0.0.0","appUrl":"https://store.test/app","updateList":[)" + entries + "]}]";
  WriteText(site / "update_list.json", list);
  if (!seedHex.empty()) {
    std::string seed;
    // Two hex digits make one byte, "33" becoming 0x33, so the 64 digits give the 32-byte Ed25519
    // seed. The caller must pass at least 64 digits, because substr or stoi throws on a shorter
    // string.
    for (size_t i = 0; i < 64; i += 2) seed.push_back(static_cast<char>(std::stoi(seedHex.substr(i, 2), nullptr, 16)));
    // The signature covers the exact bytes of the list, so even a change that leaves the JSON
    // equivalent invalidates it. Publishing without a seed leaves an existing .sig file in place.
    auto signature = engine::crypto::Ed25519Sign(engine::crypto::AsBytes(seed), engine::crypto::AsBytes(list));
    WriteText(site / "update_list.json.sig", std::string(signature->begin(), signature->end()));
  }
  // Returned so that a test can write back an altered copy of precisely the text that was signed.
  return list;
}

class HotUpdateOverSockets : public hotupdate_test::HotUpdateFolders {
 public:
  void SetUp() override {
    HotUpdateFolders::SetUp();
    site = m_root / "site";
    fs::create_directories(site);
    // VersionMgr is shared by the whole process, so in-process tests call Init() again whenever
    // they wipe Writable(); otherwise versions from the previous round could carry over.
    VersionMgr::instance().Init();
  }
  void TearDown() override {
    // The extra CA file is a process-wide setting. Clearing it keeps one test's CA from being
    // accepted in the next.
    engine::net::WebSettings::SetExtraCaFile("");
    HotUpdateFolders::TearDown();
  }

  // Runs a whole update in this process; returns the final callback.
  std::string RunUpdate(const std::string& baseUrl, std::string publicKeyHex = "") {
    HotUpdateSettings settings;
    settings.baseUrl = baseUrl;
    settings.publicKeyHex = publicKeyHex;
    HotUpdater updater(settings);
    std::string outcome;
    // Each ending writes its own word into outcome, which is also what stops the loop below. Error
    // codes are kept in the text, so code 4 reads "error 4".
    updater.actionNothongUpdate = [&] { outcome = "nothing"; };
    updater.actionAllDownloadDone = [&] { outcome = "done"; };
    updater.actionShowErrorTips = [&](int code) { outcome = "error " + std::to_string(code); };
    updater.actionForceFullAppUpdate = [&] { outcome = "force"; };
    updater.actionWeakFullAppUpdate = [&] { outcome = "weak"; };
    updater.Init();
    updater.Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The updater advances only when Update() is called, so this loop stands in for the game's
    // frames. An empty return value means that 60 seconds passed without a final callback.
    while (outcome.empty() && std::chrono::steady_clock::now() < deadline) {
      updater.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return outcome;
  }

  // Checks the files that should survive after all packs were applied. The packs must be passed in
  // ascending version order, since the last one supplies the expected version.txt.
  void ExpectInstalled(const std::vector<SitePack>& packs) {
    for (const SitePack& pack : packs) {
      for (const auto& [name, content] : pack.files) {
        bool replacedLater = false;
        for (const SitePack& later : packs) {
          if (VersionMgr::CompareVersion(later.resVersion, pack.resVersion) <= 0) continue;
          for (const auto& file : later.files) replacedLater = replacedLater || file.first == name;
        }
        if (!replacedLater) {
          // Comparing inside EXPECT_TRUE prints only the name on a mismatch, where EXPECT_EQ would
          // print contents of up to megabytes.
          EXPECT_TRUE(ReadText(UpdateFolder() / name) == content) << name;
        }
      }
    }
    EXPECT_EQ(ReadText(UpdateFolder() / "version.txt"), packs.back().resVersion);
  }

  fs::path site;
};

TEST_F(HotUpdateOverSockets, ThreePacksInstallOverHttpAndHttps) {
  TestCa ca(m_root / "ca");
  ca.Issue("server");
  for (std::string scheme : {"http", "https"}) {
    SCOPED_TRACE(scheme);
    // The HTTPS round must start from nothing, or it would find the packs of the HTTP round
    // installed and end with "nothing".
    fs::remove_all(Writable());
    VersionMgr::instance().Init();
    std::vector<std::string> tls;
    if (scheme == "https") tls = {"--cert", ca.Cert("server").string(), "--key", ca.Key("server").string()};
    UpdateServerProcess server(site, tls);
    // The pack URLs in the list are built from this base, so the server has to be running before
    // PublishSite is called.
    std::string base = scheme == "http" ? server.HttpUrl("/") : server.HttpsUrl("/");
    engine::net::WebSettings::SetExtraCaFile(scheme == "https" ? ca.CaFile().string() : "");
    // The second pack replaces a.bundle from the first, so installing them out of order would
    // leave the wrong content behind.
    std::vector<SitePack> packs = {
        MakeSitePack("1.0.0.1", {{"a.bundle", PatternBytes(70'000, 1)}, {"ui/b.bundle", "b1"}}),
        MakeSitePack("1.0.0.2", {{"a.bundle", PatternBytes(90'000, 2)}}),
        MakeSitePack("1.0.0.3", {{"c/d.bundle", PatternBytes(5'000, 3)}}),
    };
    PublishSite(site, base, packs);
    EXPECT_EQ(RunUpdate(base), "done");
    ExpectInstalled(packs);
    // One request for each pack: nothing was fetched twice and no older pack was passed over.
    EXPECT_EQ(CountContaining(server.RequestLog(), "GET /packs/"), 3);
    EXPECT_EQ(RunUpdate(base), "nothing") << "a second run has nothing to do";
  }
}

// Plants the first 50,000 bytes of a pack as if an earlier run had stopped there, then varies how
// the server answers the range request. Whatever the answer, the installed file must be whole, so
// the client can't simply append each body it receives.
TEST_F(HotUpdateOverSockets, LeftoversCompleteWhateverTheServerDoesWithRange) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    const char* expectedAnswer;  // in the server's log line of the pack request
  };
  const Case cases[] = {
      {"range honoured", {}, "-> 206"},
      {"range ignored", {"--ignore-range"}, "-> 200"},
      {"206 from another offset", {"--wrong-range-start"}, "-> 206"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Writable());
    VersionMgr::instance().Init();
    UpdateServerProcess server(site, c.switches);
    std::vector<SitePack> packs = {MakeSitePack("1.0.0.1", {{"a.bundle", PatternBytes(200'000, 4)}})};
    PublishSite(site, server.HttpUrl("/"), packs);
    // The name has to be the pack's MD5, as the client looks for its partial download under it.
    WriteText(Writable() / Md5Hex(packs[0].bytes), packs[0].bytes.substr(0, 50'000));
    EXPECT_EQ(RunUpdate(server.HttpUrl("/")), "done");
    ExpectInstalled(packs);
    std::vector<std::string> log = server.RequestLog();
    // Shows that the client did ask to resume at the length of the leftover; without this, a
    // client that ignored the leftover would pass too.
    ASSERT_GE(CountContaining(log, "range=bytes=50000-"), 1);
    EXPECT_GE(CountContaining(log, c.expectedAnswer), 1);
  }
}

TEST_F(HotUpdateOverSockets, FailuresEndWithTheirCodesAndARetryWorks) {
  TestCa ca(m_root / "ca");
  ca.Issue("server");
  // Signed by the CA the client accepts but issued for other.example, so the host name is the only
  // thing wrong with it.
  ca.Issue("otherhost", {"other.example"});
  TestCa otherCa(m_root / "other-ca");
  otherCa.Issue("server");
  std::vector<SitePack> packs = {MakeSitePack("1.0.0.1", {{"a.bundle", "a1"}})};
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    bool https;
    const char* outcome;
  };
  const Case cases[] = {
      {"list 404", {"--status", "/update_list.json=404"}, false, "error 3"},
      {"pack 500", {"--status", "/packs/" + packs[0].name + "=500"}, false, "error 2"},
      {"headers stalled past the pack time-out", {"--stall-headers", "6000"}, false, "error 2"},
      {"certificate of another CA", {"--cert", otherCa.Cert("server").string(), "--key", otherCa.Key("server").string()},
       true, "error 2"},
      {"certificate for another host", {"--cert", ca.Cert("otherhost").string(), "--key", ca.Key("otherhost").string()},
       true, "error 2"},
  };
  // Only the first CA is made known to the client. The certificate from otherCa therefore fails on
  // its issuer, although it was issued under the same name, "server".
  engine::net::WebSettings::SetExtraCaFile(ca.CaFile().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Writable());
    VersionMgr::instance().Init();
    UpdateServerProcess server(site, c.switches);
    std::string base = c.https ? server.HttpsUrl("/") : server.HttpUrl("/");
    PublishSite(site, base, packs);
    EXPECT_EQ(RunUpdate(base), c.outcome);
    // version.txt marks a finished install, so after a failure it must not exist.
    EXPECT_FALSE(fs::exists(UpdateFolder() / "version.txt"));
  }
  // The folders are deliberately not wiped here: the retry starts from whatever the last failed
  // case left behind.
  UpdateServerProcess healthy(site);
  PublishSite(site, healthy.HttpUrl("/"), packs);
  EXPECT_EQ(RunUpdate(healthy.HttpUrl("/")), "done");
}

TEST_F(HotUpdateOverSockets, ASilentServerEndsTheListRequestAsAConnectionError) {
  UpdateServerProcess server(site, {"--stall-headers", "15000"});
  PublishSite(site, server.HttpUrl("/"), {});
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RunUpdate(server.HttpUrl("/")), "error 2");
  // The server would answer after 15 seconds, so ending within 14 shows that the client's own
  // time-out ended the request.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(14));
}

// Runs its scenarios against a single server, republishing the site between them. Since the
// server's log keeps growing, a scenario that counts requests has to look only at the lines added
// since it began.
TEST_F(HotUpdateOverSockets, BadPacksAndListsNeverReachTheResources) {
  UpdateServerProcess server(site);
  std::string base = server.HttpUrl("/");
  const std::string seedHex(64, '3');
  std::string seed(32, '\x33');
  // The same seed as seedHex in raw form: 64 times the digit '3' decodes to 32 bytes of 0x33. The
  // derived public key therefore matches the signature PublishSite makes.
  std::string keyHex = engine::crypto::ToHex(*engine::crypto::Ed25519DerivePublicKey(engine::crypto::AsBytes(seed)));

  // A pack with escaping entries: those are skipped, the rest installs.
  std::vector<SitePack> evil = {MakeSitePack("1.0.0.1", {{"../../escaped.txt", "x"}, {"version.txt", "9.9.9.9"}, {"ok.bundle", "ok"}})};
  PublishSite(site, base, evil);
  EXPECT_EQ(RunUpdate(base), "done");
  EXPECT_EQ(ReadText(UpdateFolder() / "ok.bundle"), "ok");
  EXPECT_EQ(ReadText(UpdateFolder() / "version.txt"), "1.0.0.1");
  // Both folders above the update folder are checked, so an entry that climbed one level or two
  // would be noticed.
  EXPECT_FALSE(fs::exists(m_root / "escaped.txt"));
  EXPECT_FALSE(fs::exists(Writable() / "escaped.txt"));

  // An MD5 that never matches: three downloads, then code 4.
  fs::remove_all(Writable());
  VersionMgr::instance().Init();
  std::vector<SitePack> packs = {MakeSitePack("1.0.0.1", {{"a.bundle", "a1"}})};
  PublishSite(site, base, packs, "", std::string(32, '0'));
  size_t before = server.RequestLog().size();
  EXPECT_EQ(RunUpdate(base), "error 4");
  std::vector<std::string> log = server.RequestLog();
  EXPECT_EQ(CountContaining({log.begin() + static_cast<long>(before), log.end()}, "GET /packs/"), 3);
  EXPECT_FALSE(fs::exists(UpdateFolder() / "version.txt"));

  // A keyed client: the signed list passes, a tampered or unsigned one does not.
  std::string list = PublishSite(site, base, packs, seedHex);
  EXPECT_EQ(RunUpdate(base, keyHex), "done");
  fs::remove_all(Writable());
  VersionMgr::instance().Init();
  // A trailing space is still valid JSON, so only the signature check can turn this list down.
  WriteText(site / "update_list.json", list + " ");
  EXPECT_EQ(RunUpdate(base, keyHex), "error 4");
  fs::remove(site / "update_list.json.sig");
  EXPECT_EQ(RunUpdate(base, keyHex), "error 4");
  EXPECT_FALSE(fs::exists(UpdateFolder() / "version.txt"));
}

// The client as a child process, so it can be killed with SIGKILL at any moment.
class ClientProcess : public test_support::ChildProcess {
 public:
  // Uses the data folder that the fixture sees as Writable(), so a test can plant files before a
  // launch and inspect them after it. Each launch gets its own log name when its output is needed
  // later.
  ClientProcess(const fs::path& root, const std::string& webUrl, const std::string& logName)
      : ChildProcess({CLIENT_PROGRAM, "--update-only", "--web-url", webUrl, "--data-dir", (root / "data").string(),
                      "--builtin-dir", (root / "builtin").string()},
                     root / logName) {}
};

TEST_F(HotUpdateOverSockets, AClientKilledMidDownloadResumesWhereItStopped) {
  // Slow enough that the kill lands in the middle of the body.
  UpdateServerProcess server(site, {"--rate", "2000000"});
  std::string base = server.HttpUrl("/");
  std::vector<SitePack> packs = {MakeSitePack("1.0.0.1", {{"big.bundle", PatternBytes(3'000'000, 5)}})};
  std::string dev = ReadText(fs::path(SAMPLES_KEYS_DIR) / "dev_update.key");
  // PublishSite takes the seed as 64 hex digits, so only that much of the key file is passed on.
  PublishSite(site, base, packs, dev.substr(0, 64));
  fs::path partial = Writable() / Md5Hex(packs[0].bytes);
  {
    ClientProcess client(m_root, base, "client1.log");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto held = [&] {
      std::error_code ec;
      uintmax_t size = fs::file_size(partial, ec);
      // A failed file_size returns the largest uintmax_t, which would end the wait at once. Until
      // the file exists, it counts as 0 bytes.
      return ec ? 0 : size;
    };
    while (std::chrono::steady_clock::now() < deadline && held() < 500'000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    client.Kill();
  }
  std::error_code ec;
  // Measured again after the kill, because more bytes can arrive between the last poll and the
  // signal. This is the offset the next launch has to ask for.
  int64_t held = static_cast<int64_t>(fs::file_size(partial, ec));
  ASSERT_FALSE(ec) << ReadText(m_root / "client1.log");
  ASSERT_GT(held, 0);
  // The partial must be neither empty nor complete, or the range request expected below would
  // prove nothing.
  ASSERT_LT(held, static_cast<int64_t>(packs[0].bytes.size()));
  EXPECT_EQ(ClientProcess(m_root, base, "client2.log").Wait(), 0) << ReadText(m_root / "client2.log");
  std::vector<std::string> log = server.RequestLog();
  EXPECT_EQ(CountContaining(log, "range=bytes=" + std::to_string(held) + "-"), 1) << ReadText(m_root / "client2.log");
  ExpectInstalled(packs);  // recorded only after the MD5 check held
}

TEST_F(HotUpdateOverSockets, AnInstallKilledAtAnyMomentLeavesTheOldSetOrTheNewOne) {
  // Each kill point is a fraction of one measured run, so the test needs run times that stay
  // comparable between launches.
  if (std::getenv("ONDREL_EMULATED")) GTEST_SKIP() << "the kill points depend on speed";
  UpdateServerProcess server(site);
  std::string base = server.HttpUrl("/");
  std::string dev = ReadText(fs::path(SAMPLES_KEYS_DIR) / "dev_update.key").substr(0, 64);
  std::vector<std::pair<std::string, std::string>> oldFiles, newFiles;
  for (int i = 0; i < 120; ++i) {
    // Both sets use the same 120 paths spread over six folders, with i = 7 giving "b1/f7.bundle".
    // Because the contents differ for each file, a mixture of old and new shows up in the
    // comparison.
    std::string name = "b" + std::to_string(i % 6) + "/f" + std::to_string(i) + ".bundle";
    oldFiles.emplace_back(name, "old " + std::to_string(i));
    newFiles.emplace_back(name, "new " + std::to_string(i) + PatternBytes(2000, static_cast<uint32_t>(i)));
  }
  newFiles.emplace_back("added.bundle", "only in the new set");
  SitePack first = MakeSitePack("1.0.0.1", oldFiles);
  SitePack second = MakeSitePack("1.0.0.2", newFiles);

  // The state every round starts from: the first pack installed, the second fully downloaded.
  PublishSite(site, base, {first}, dev);
  ASSERT_EQ(ClientProcess(m_root, base, "setup.log").Wait(), 0) << ReadText(m_root / "setup.log");
  PublishSite(site, base, {first, second}, dev);
  fs::path snapshot = m_root / "snapshot";
  // Copied before the timing run, which installs the second pack and would spoil the starting
  // state.
  fs::copy(Writable(), snapshot, fs::copy_options::recursive);
  // Placed under its MD5 name, the complete pack spares the rounds the download, so that their
  // time goes mostly into the install.
  WriteText(snapshot / Md5Hex(second.bytes), second.bytes);

  auto timed = std::chrono::steady_clock::now();
  // Writable() doesn't hold the second pack, so this run downloads it as well; the measured time
  // covers start, download and install.
  ASSERT_EQ(ClientProcess(m_root, base, "timing.log").Wait(), 0);
  auto whole = std::chrono::steady_clock::now() - timed;

  int oldSeen = 0, newSeen = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(Writable());
    fs::copy(snapshot, Writable(), fs::copy_options::recursive);
    {
      ClientProcess client(m_root, base, "killed.log");
      // Spreads the kills evenly over the measured time: round 0 kills at once, round 10 after
      // half of it and round 23 after 1.15 times as long, when the install may already be
      // complete.
      std::this_thread::sleep_for(whole * round / 20);
      client.Kill();
    }
    // The next launch finishes or discards the install; the server is unreachable, so that
    // launch changes nothing else.
    ASSERT_EQ(ClientProcess(m_root, "http://127.0.0.1:1/", "recover.log").Wait(), 2) << ReadText(m_root / "recover.log");
    // The recorded version decides which set is expected, so a version written before its files
    // were in place would fail here.
    std::string version = ReadText(UpdateFolder() / "version.txt");
    ASSERT_TRUE(version == "1.0.0.1" || version == "1.0.0.2") << version;
    const auto& expected = version == "1.0.0.1" ? oldFiles : newFiles;
    for (const auto& [name, content] : expected) ASSERT_TRUE(ReadText(UpdateFolder() / name) == content) << name;
    // This file exists only in the new set, so it also catches an old set left with an addition
    // from the new one.
    EXPECT_EQ(fs::exists(UpdateFolder() / "added.bundle"), version == "1.0.0.2");
    EXPECT_FALSE(fs::exists(UpdateFolder() / ".staging"));
    // Neither the staging folder nor the install record may remain once the recovery launch has
    // ended.
    EXPECT_FALSE(fs::exists(UpdateFolder() / ".install.json"));
    (version == "1.0.0.1" ? oldSeen : newSeen)++;
  }
  // Both outcomes were reached, so kills did land before and after the commit point.
  EXPECT_GT(oldSeen, 0);
  // If either count stayed at zero, the rounds would have tested just one side of the switch.
  EXPECT_GT(newSeen, 0);
}

}  // namespace
