/*
 * Drives a HotUpdater frame by frame against an in-memory site, then checks the trace of requests,
 * log lines and callbacks and the files left on disk. The builders at the top turn packs into the
 * JSON text of an update list, Publish and Serve put list and packs on the site, and Run pumps
 * Update until a final callback arrives. Site, logger and callbacks write to one shared trace, so
 * the tests can check order across network, log and UI. The trace is cleared after the arranging
 * step, so set-up lines never reach the assertions.
 */
#include "framework/hotupdate/hot_updater.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/hotupdate/hot_update_test_util.h"
#include "framework/hotupdate/version_mgr.h"

namespace hotupdate_test {
namespace {

// Ends in a slash because file names are appended to it directly.
constexpr const char* BASE = "http://updates.test/";

struct Pack {
  std::string resVersion;
  std::string bytes;  // zip
  std::string md5;
  std::string url;
};

// The md5 is taken from the finished zip bytes and the url contains it. Two packs with the same
// version but different content therefore get different urls, and the trace shows which one was
// fetched.
Pack MakeNamedPack(const std::string& resVersion, std::vector<std::pair<std::string, std::string>> entries) {
  Pack pack{resVersion, MakePack(entries), "", ""};
  pack.md5 = Md5Hex(pack.bytes);
  pack.url = std::string(BASE) + "packs/" + pack.md5 + ".zip";
  return pack;
}

// A given md5 replaces only the md5 field; the url keeps the real one, so a pack can be listed
// with a wrong or oddly written checksum and still be found. Values are pasted in without
// escaping, so they must hold no quotes or backslashes.
std::string PackJson(const Pack& pack, std::string md5 = "") {
  return R"({"resVersion":")" + pack.resVersion + R"(","md5":")" + (md5.empty() ? pack.md5 : md5) + R"(","size":)" +
         std::to_string(pack.bytes.size()) + R"(,"url":")" + pack.url + "\"}";
}

std::string Entry(const std::string& app, const std::vector<std::string>& packs, const std::string& appUrl = "") {
  std::string list;
  for (const std::string& p : packs) list += (list.empty() ? "" : ",") + p;
  return R"({"appVersion":")" + app + R"(","appUrl":")" + (appUrl.empty() ? "https://store.test/" + app : appUrl) +
         R"(","updateList":[)" + list + "]}";
}

// True when want appears in lines in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  // Index of the next wanted line. It moves at most once per trace line, so a line wanted twice
  // must also occur twice: A, B, A satisfies the wish A, A, while A, B fails and names the second
  // A.
  size_t at = 0;
  for (const std::string& line : lines) {
    if (at < want.size() && line == want[at]) ++at;
  }
  if (at == want.size()) return ::testing::AssertionSuccess();
  std::string all;
  for (const std::string& line : lines) all += "\n  " + line;
  return ::testing::AssertionFailure() << "missing \"" << want[at] << "\" (in order) in:" << all;
}

class Planner : public HotUpdateFolders {
 public:
  void SetUp() override {
    HotUpdateFolders::SetUp();
    site = std::make_shared<MemorySite>(trace);
  }

  // VersionMgr is a shared instance that outlives a test, so it is initialised again here, after
  // the built-in version has been set.
  void Install(const std::string& app, const std::string& res) {
    SetBuiltInVersion(app, res);
    VersionMgr::instance().Init();
  }

  // Takes comma-joined entries without the outer brackets. Only the body is assigned, so a status
  // or failure flag already set on that address stays in force.
  void Publish(const std::string& list) { (*site)[std::string(BASE) + "update_list.json"].body = "[" + list + "]"; }
  void Serve(const Pack& pack) { (*site)[pack.url].body = pack.bytes; }

  // Transport, base address and openUrl are overwritten whatever the caller passes; other settings
  // are kept. The callbacks capture the fixture, so the updater must not outlive it.
  std::unique_ptr<HotUpdater> MakeUpdater(HotUpdateSettings settings = {}) {
    settings.transport = site;
    settings.baseUrl = BASE;
    // Fills in only an unset key; one chosen by the caller survives.
    if (!settings.publicKeyHex) settings.publicKeyHex = "";
    settings.openUrl = [this](const std::string& url) { trace.Add("cb: open " + url); };
    auto updater = std::make_unique<HotUpdater>(std::move(settings));
    // These five callbacks end a Run. Tips and progress further down are intermediate and leave
    // finished alone.
    updater->actionForceFullAppUpdate = [this] { Finished("cb: force"); };
    updater->actionWeakFullAppUpdate = [this] { Finished("cb: weak"); };
    updater->actionNothongUpdate = [this] { Finished("cb: nothing"); };
    updater->actionAllDownloadDone = [this] { Finished("cb: done"); };
    updater->actionShowErrorTips = [this](int code) { Finished("cb: error " + std::to_string(code)); };
    updater->actionUpdateTipsText = [this](const std::string& text) { trace.Add("cb: tips " + text); };
    // Progress is range-checked but not traced, so the exact trace comparison does not depend on
    // how many reports arrive.
    updater->actionUpdateProgress = [this](float value) {
      EXPECT_GE(value, 0.0f);
      EXPECT_LE(value, 1.0f);
      lastProgress = value;
    };
    return updater;
  }

  void Finished(const std::string& line) {
    trace.Add(line);
    finished = true;
  }

  // Frames until a final callback; the writer thread runs between them.
  void Run(HotUpdater& updater, bool start = true) {
    // Cleared first, so a second Run on the same updater waits for a new final callback instead of
    // seeing the old one.
    finished = false;
    // Pass start = false to carry on after DoNextTime; Start would begin again by fetching the
    // list. If Start itself reports a final result, the loop below runs no frame.
    if (start) updater.Start();
    // The frame limit turns an updater that never finishes into a test failure instead of a hang.
    for (int frame = 0; frame < 100000 && !finished; ++frame) {
      updater.Update();
      // Sleeps only while a downloader exists. With 100000 frames of at least 50 microseconds, a
      // download gets no less than 5 seconds.
      if (updater.m_downloader) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // A failed ASSERT leaves only this helper; the calling test continues with its own checks.
    ASSERT_TRUE(finished) << "no final callback";
  }

  std::string CachedVersion() { return ReadText(UpdateFolder() / "version.txt"); }

  std::shared_ptr<MemorySite> site;
  bool finished = false;
  // Starts outside 0 to 1, so a run without any progress report cannot look like a finished one.
  float lastProgress = -1;
};

TEST_F(Planner, InstallsNewerPacksOldestFirstWithTheExactTrace) {
  Install("1.0.0.0", "1.0.0.2");
  Pack p1 = MakeNamedPack("1.0.0.1", {{"a.bundle", "v1"}});
  Pack p3 = MakeNamedPack("1.0.0.3", {{"a.bundle", "v3"}, {"ui/b.bundle", "b3"}});
  Pack p4 = MakeNamedPack("1.0.0.4", {{"a.bundle", "v4"}});
  Publish(Entry("1.0.0.0", {PackJson(p1), PackJson(p4), PackJson(p3)}));
  Serve(p1), Serve(p3), Serve(p4);
  auto updater = MakeUpdater();
  trace.Clear();
  Run(*updater);

  // A download is stored under its md5 in the writable folder, not under its version.
  std::string path3 = Writable().string() + "/" + p3.md5;
  std::string path4 = Writable().string() + "/" + p4.md5;
  // The download tip appears three times for two packs: each finished install asks for the next
  // pack, and the third request finds none left.
  std::vector<std::string> expected = {
      std::string("GET ") + BASE + "update_list.json",
      "cb: tips Please wait while downloading update pack...",
      "log: To start downloading: resVersion: 1.0.0.3, md5: " + p3.md5 + ", size: " + std::to_string(p3.bytes.size()) +
          ", url: " + p3.url,
      "log: Downloader Start, savePath: " + path3,
      "GET " + p3.url,
      "log: response.StatusCode: OK",
      "log: 下载完毕: " + p3.url,
      "cb: tips Please wait while verifying file...",
      "log: MD5校验，ok: True",
      "cb: tips Unzip the file, please wait...",
      "log: decompressing files:" + path3,
      "log: 删除文件：" + path3,
      "log: 更新本地缓存版本号：1.0.0.3",
      "cb: tips Please wait while downloading update pack...",
      "log: To start downloading: resVersion: 1.0.0.4, md5: " + p4.md5 + ", size: " + std::to_string(p4.bytes.size()) +
          ", url: " + p4.url,
      "log: Downloader Start, savePath: " + path4,
      "GET " + p4.url,
      "log: response.StatusCode: OK",
      "log: 下载完毕: " + p4.url,
      "cb: tips Please wait while verifying file...",
      "log: MD5校验，ok: True",
      "cb: tips Unzip the file, please wait...",
      "log: decompressing files:" + path4,
      "log: 删除文件：" + path4,
      "log: 更新本地缓存版本号：1.0.0.4",
      "cb: tips Please wait while downloading update pack...",
      "log: All hot change packages downloaded",
      "cb: done",
  };
  EXPECT_EQ(trace.Lines(), expected);
  EXPECT_EQ(CachedVersion(), "1.0.0.4");
  EXPECT_EQ(ReadText(UpdateFolder() / "a.bundle"), "v4");
  EXPECT_EQ(ReadText(UpdateFolder() / "ui" / "b.bundle"), "b3");
  EXPECT_EQ(lastProgress, 1.0f);
  EXPECT_FALSE(fs::exists(path3));
  // Staging and journal are removed by PackInstall::Finish, so their absence shows the install was
  // closed and left nothing to recover.
  EXPECT_FALSE(fs::exists(UpdateFolder() / ".staging"));
  EXPECT_FALSE(fs::exists(UpdateFolder() / ".install.json"));
  // Counts the packs chosen for download, two of the three published.
  EXPECT_EQ(updater->m_downloadingInfo.totalPackCount, 2);
}

// One row: what is installed and published, what the server does, what the user does, and
// what must follow, in order.
struct Scenario {
  const char* name;
  // Runs after the data folder is wiped and the version installed, but before the updater is
  // built.
  std::function<void(Planner&)> arrange;
  std::function<void(Planner&, HotUpdater&)> act;  // null: one Start and frames until a final callback
  std::vector<std::string> expected;               // in order, other lines may come between
  const char* finalCache;                          // "" when no cache file must exist
  std::vector<std::pair<std::string, std::string>> files;  // under update/; "" content: must not exist
};

// Adds nothing to Planner; it only gives the table a suite name of its own.
class PlannerScenarios : public Planner {};

TEST_F(PlannerScenarios, Table) {
  static Pack p1 = MakeNamedPack("1.0.0.1", {{"a.bundle", "v1"}, {"same.bundle", "s"}});
  static Pack p2 = MakeNamedPack("1.0.0.2", {{"a.bundle", "v2"}});
  static Pack evil = MakeNamedPack("1.0.0.1", {{"../outside.txt", "x"},
                                               {"/abs.txt", "x"},
                                               {"C:/drive.txt", "x"},
                                               {"dir\\back.txt", "x"},
                                               {"version.txt", "9.9.9.9"},
                                               {"sub/../ok.bundle", "fine"},
                                               {"good.bundle", "good"}});
  auto url = [](const Pack& p) { return p.url; };
  const std::string list = std::string("GET ") + BASE + "update_list.json";

  const Scenario scenarios[] = {
      {"optional app update, deferred, installs the packs",
       [&](Planner& t) {
         t.Publish(Entry("1.1.0.0", {}) + "," + Entry("1.0.0.0", {PackJson(p1)}));
         t.Serve(p1);
       },
       [&](Planner& t, HotUpdater& u) {
         // The first Run stops at the offer. Opening the store page does not end the update;
         // DoNextTime declines the offer, and the second Run goes on to the packs without a new
         // Start.
         t.Run(u);
         u.DoFullAppUpdate();
         u.DoNextTime();
         t.Run(u, false);
       },
       {list, "cb: weak", "cb: open https://store.test/1.1.0.0", "GET " + url(p1), "cb: done"}, "1.0.0.1",
       {{"a.bundle", "v1"}}},
      {"forced app update to the newest listed app",
       [&](Planner& t) { t.Publish(Entry("1.1.0.0", {PackJson(p1)}) + "," + Entry("1.2.0.0", {})); },
       [&](Planner& t, HotUpdater& u) {
         t.Run(u);
         u.DoFullAppUpdate();
         EXPECT_TRUE(u.m_packList.empty());
       },
       {list, "cb: force", "cb: open https://store.test/1.2.0.0"}, "", {}},
      {"no entry for this app and none newer",
       [&](Planner& t) { t.Publish(Entry("0.9.0.0", {PackJson(p1)})); }, nullptr, {list, "cb: nothing"}, "", {}},
      {"developer build asks nothing", [&](Planner&) {},
       [&](Planner& t, HotUpdater&) {
         // Builds its own updater, because the one the table passes in already has default
         // settings.
         HotUpdateSettings developer;
         developer.isNoDeveloper = false;
         auto dev = t.MakeUpdater(developer);
         t.Run(*dev);
         EXPECT_TRUE(t.trace.Only("GET").empty());
       },
       {"cb: nothing"}, "", {}},
      {"upper-case md5 lands in the lower-case file",
       [&](Planner& t) {
         // The list carries the md5 in upper case, while the expected save path uses the
         // lower-case form.
         std::string upper = p1.md5;
         for (char& c : upper) c = static_cast<char>(std::toupper(c));
         t.Publish(Entry("1.0.0.0", {PackJson(p1, upper)}));
         t.Serve(p1);
       },
       nullptr, {list, "log: Downloader Start, savePath: " + (Writable().string() + "/" + p1.md5), "cb: done"}, "1.0.0.1",
       {{"a.bundle", "v1"}}},
      {"an MD5 mismatch deletes the file and fetches it again from the first byte",
       [&](Planner& t) {
         // One corrupted answer, then a good one. The second GET has no byte range, because the
         // bad file was deleted and left nothing to resume.
         t.Publish(Entry("1.0.0.0", {PackJson(p1)}));
         t.Serve(p1);
         (*t.site)[p1.url].corruptTimes = 1;
       },
       nullptr,
       {"GET " + url(p1), "log: MD5校验，ok: False", "log: 删除文件：" + (Writable().string() + "/" + p1.md5),
        "error: MD5 check fails. Download again", "GET " + url(p1), "log: MD5校验，ok: True", "cb: done"},
       "1.0.0.1", {{"a.bundle", "v1"}}},
      {"an MD5 that never matches stops after three downloads",
       [&](Planner& t) {
         // 100 bad answers outlast the attempt limit. "Download again" is logged three times, not
         // two, because Verify logs it before it looks at the limit.
         t.Publish(Entry("1.0.0.0", {PackJson(p1)}));
         t.Serve(p1);
         (*t.site)[p1.url].corruptTimes = 100;
       },
       nullptr,
       {"GET " + url(p1), "error: MD5 check fails. Download again", "GET " + url(p1),
        "error: MD5 check fails. Download again", "GET " + url(p1), "error: MD5 check fails. Download again",
        "cb: error 4"},
       "", {{"a.bundle", ""}}},
      {"a duplicate pack version: the first listed wins",
       [&](Planner& t) {
         // Same version as p1 but other content, hence another md5 and url, so the two GET lines
         // show that p1 was taken. a.bundle ends as v2 because p2 is installed after it.
         Pack twin = MakeNamedPack("1.0.0.1", {{"a.bundle", "twin"}});
         t.Publish(Entry("1.0.0.0", {PackJson(p1), PackJson(twin), PackJson(p2)}));
         t.Serve(p1), t.Serve(p2), t.Serve(twin);
       },
       nullptr, {"GET " + url(p1), "GET " + url(p2), "cb: done"}, "1.0.0.2", {{"a.bundle", "v2"}}},
      {"a duplicate app entry: the first listed wins",
       [&](Planner& t) {
         t.Publish(Entry("1.0.0.0", {PackJson(p1)}) + "," + Entry("1.0.0.0", {PackJson(p2)}));
         t.Serve(p1), t.Serve(p2);
       },
       nullptr, {"GET " + url(p1), "cb: done"}, "1.0.0.1", {{"a.bundle", "v1"}}},
      {"a partial file left by an earlier run resumes",
       [&](Planner& t) {
         t.Publish(Entry("1.0.0.0", {PackJson(p1)}));
         t.Serve(p1);
         // Leaves the first 10 bytes under the name the downloader will use, so the request must
         // start at byte 10. The MD5 check then covers old and new bytes together.
         WriteText(t.Writable() / p1.md5, p1.bytes.substr(0, 10));
       },
       nullptr,
       {"log: 检测到上次文件下载未结束，断点续传，上次已下载大小: 10", "GET " + url(p1) + " bytes=10-",
        "log: response.StatusCode: PartialContent", "log: MD5校验，ok: True", "cb: done"},
       "1.0.0.1", {{"a.bundle", "v1"}}},
      {"a dropped transfer fails as 4 and the retry resumes",
       [&](Planner& t) {
         t.Publish(Entry("1.0.0.0", {PackJson(p1)}));
         t.Serve(p1);
         (*t.site)[p1.url].dropAfter = 20;
       },
       [&](Planner& t, HotUpdater& u) {
         // The first Run ends when the connection drops after 20 bytes. The second calls Start,
         // which fetches the list again, and then asks for the pack from byte 20.
         t.Run(u);
         t.Run(u);
       },
       {"GET " + url(p1), "error: connection dropped", "cb: error 4", list, "GET " + url(p1) + " bytes=20-",
        "cb: done"},
       "1.0.0.1", {{"a.bundle", "v1"}}},
      {"a pack that is no archive fails as 4 and is deleted",
       [&](Planner& t) {
         // The md5 is the true one for these bytes, so the checksum passes and the failure comes
         // from opening the archive.
         Pack junk{"1.0.0.1", "not a zip at all", Md5Hex("not a zip at all"), std::string(BASE) + "junk"};
         t.Publish(Entry("1.0.0.0", {PackJson(junk)}));
         t.Serve(junk);
       },
       [&](Planner& t, HotUpdater& u) {
         t.Run(u);
         EXPECT_FALSE(fs::exists(t.Writable() / Md5Hex("not a zip at all")));
       },
       {"cb: tips Unzip the file, please wait...", "cb: error 4"}, "", {}},
      {"entries that escape or replace the cache are skipped and named",
       [&](Planner& t) {
         t.Publish(Entry("1.0.0.0", {PackJson(evil)}));
         t.Serve(evil);
       },
       nullptr,
       {"error: pack entry skipped: \"../outside.txt\" zip entry \"../outside.txt\" leads out of the extraction folder",
        "error: pack entry skipped: \"/abs.txt\" zip entry \"/abs.txt\" has an absolute path",
        "error: pack entry skipped: \"C:/drive.txt\" zip entry \"C:/drive.txt\" has a drive prefix",
        "error: pack entry skipped: \"dir\\back.txt\" has a backslash separator",
        "error: pack entry skipped: \"version.txt\" would replace the update folder's own version.txt", "cb: done"},
       "1.0.0.1", {{"good.bundle", "good"}, {"ok.bundle", "fine"}, {"../outside.txt", ""}, {"back.txt", ""}}},
      {"the list answers 404: code 3, and a retry works",
       [&](Planner& t) { (*t.site)[std::string(BASE) + "update_list.json"].status = 404; },
       [&](Planner& t, HotUpdater& u) {
         // After the first Run the whole site record is replaced, not just its body, which also
         // clears the 404 for the retry.
         t.Run(u);
         (*t.site)[std::string(BASE) + "update_list.json"] = {.body = "[" + Entry("1.0.0.0", {}) + "]"};
         t.Run(u);
       },
       {list, "error: GET http://updates.test/update_list.json: status 404", "cb: error 3", list, "cb: nothing"}, "",
       {}},
      {"the server is unreachable: code 2",
       [&](Planner& t) { (*t.site)[std::string(BASE) + "update_list.json"].unreachable = true; }, nullptr,
       {list, "cb: error 2"}, "", {}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Rows share one fixture. Wiping the data folder and making a new site keeps cached versions,
    // partial downloads and failure flags from reaching the next row; Install follows the wipe so
    // that VersionMgr starts without the old cache.
    fs::remove_all(m_root / "data");
    site = std::make_shared<MemorySite>(trace);
    Install("1.0.0.0", "1.0.0.0");
    s.arrange(*this);
    auto updater = MakeUpdater();
    trace.Clear();
    if (s.act) {
      s.act(*this, *updater);
    } else {
      Run(*updater);
    }
    EXPECT_TRUE(InOrder(trace.Lines(), s.expected));
    if (*s.finalCache) {
      EXPECT_EQ(CachedVersion(), s.finalCache);
    } else {
      EXPECT_FALSE(fs::exists(UpdateFolder() / "version.txt"));
    }
    for (const auto& [file, content] : s.files) {
      if (content.empty()) {
        EXPECT_FALSE(fs::exists(UpdateFolder() / file)) << file;
      } else {
        EXPECT_EQ(ReadText(UpdateFolder() / file), content) << file;
      }
    }
    // Checked for every row: the file the "../outside.txt" entry would create one level above the
    // update folder.
    EXPECT_FALSE(fs::exists(m_root / "data" / "outside.txt"));
  }
}

TEST_F(Planner, BadListsAndPacksEndAsCode4AndNothingDownloads) {
  Install("1.0.0.0", "1.0.0.0");
  Pack p1 = MakeNamedPack("1.0.0.1", {{"a.bundle", "v1"}});
  std::string good = PackJson(p1);
  // Edits the first match only. PackJson writes the md5 field before the url, so replacing p1.md5
  // changes the field and leaves the url intact. The searched text must occur, or replace throws.
  auto with = [&](std::string from, std::string to) {
    std::string pack = good;
    return pack.replace(pack.find(from), from.size(), to);
  };
  struct Case {
    std::string list;
    std::string error;  // the start of the logged error
  };
  // Each row breaks one thing. In the row ending in "g" the md5 keeps its length but holds a
  // character that is not a hex digit, so length alone cannot be what rejects it.
  const Case cases[] = {
      {"{not json", "error: update list: "},
      {R"({"appVersion":"1.0.0.0"})", "error: update list: expected a JSON array, got"},
      {R"([{"appVersion":1}])", "error: update list: [0].appVersion"},
      {R"([{"appVersion":""}])", "error: update list: entry 0 has appVersion \"\", not a version"},
      {"[" + Entry("1.0.0.0", {with("\"1.0.0.1\"", "\"1.x\"")}) + "]", "error: update list: entry 0 pack 0 has resVersion"},
      {"[" + Entry("1.0.0.0", {R"({"resVersion":"1.0.0.1","size":"big"})"}) + "]", "error: update list: "},
      {"[" + Entry("1.0.0.0", {with(p1.md5, "../../etc/passwd")}) + "]", "error: update list: pack 1.0.0.1 has md5"},
      {"[" + Entry("1.0.0.0", {with(p1.md5, p1.md5.substr(1) + "g")}) + "]", "error: update list: pack 1.0.0.1 has md5"},
      {"[" + Entry("1.0.0.0", {with("\"size\":" + std::to_string(p1.bytes.size()), "\"size\":0")}) + "]",
       "error: update list: pack 1.0.0.1 has size 0"},
      {"[" + Entry("1.0.0.0", {with("http://", "ftp://")}) + "]", "error: update list: pack 1.0.0.1 has url"},
  };
  // The pack is really available, so a list accepted by mistake would show up as a second GET.
  Serve(p1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    (*site)[std::string(BASE) + "update_list.json"].body = c.list;
    auto updater = MakeUpdater();
    trace.Clear();
    Run(*updater);
    EXPECT_EQ(trace.Only("cb: error"), std::vector<std::string>{"cb: error 4"});
    std::vector<std::string> errors = trace.Only("error: ");
    // ASSERT rather than EXPECT, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(c.error)) << errors[0];
    EXPECT_EQ(trace.Only("GET ").size(), 1u) << "only the list is fetched";
    EXPECT_FALSE(fs::exists(UpdateFolder() / "version.txt"));
  }
}

// Runs one list through clients with and without a public key. No row installs anything, so the
// folders need no wipe between rows.
TEST_F(Planner, KeyedClientRequiresAValidSignature) {
  Install("1.0.0.0", "1.0.0.0");
  const TestSigningKey key('\x07');
  const std::string keyHex = key.PublicKeyHex();
  std::string list = "[" + Entry("1.0.0.0", {}) + "]";
  struct Case {
    const char* name;
    std::string publicKey;
    std::optional<std::string> signature;  // nullopt: the server has none
    std::string served;
    const char* outcome;
  };
  // A signature is accepted as hex with a trailing newline or as raw bytes. The tampered list
  // gains a single space and still parses to the same data, so it must fail on its bytes alone.
  // The other key differs from the real one only in its first two hex digits.
  const Case cases[] = {
      {"signed", keyHex, key.SignHex(list) + "\n", list, "cb: nothing"},
      {"signed, raw signature bytes", keyHex, key.SignRaw(list), list, "cb: nothing"},
      {"tampered list", keyHex, key.SignHex(list), "[" + Entry("1.0.0.0", {}) + " ]", "cb: error 4"},
      {"unsigned list", keyHex, std::nullopt, list, "cb: error 4"},
      {"signature of another key", "11" + keyHex.substr(2), key.SignHex(list), list, "cb: error 4"},
      {"a client built without a key takes unsigned lists", "", std::nullopt, list, "cb: nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site = std::make_shared<MemorySite>(trace);
    (*site)[std::string(BASE) + "update_list.json"].body = c.served;
    // Without a signature the site gets no entry at the .sig address at all.
    if (c.signature) (*site)[std::string(BASE) + "update_list.json.sig"].body = *c.signature;
    HotUpdateSettings keyed;
    keyed.publicKeyHex = c.publicKey;
    auto updater = MakeUpdater(keyed);
    trace.Clear();
    Run(*updater);
    // Compares the last callback only, so tips shown earlier do not matter.
    EXPECT_EQ(trace.Only("cb: ").back(), c.outcome);
  }
}

}  // namespace
}  // namespace hotupdate_test
