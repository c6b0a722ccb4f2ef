/*
 * Drives a HotUpdatePanel through whole update runs against an in-memory site and checks what it
 * shows, requests and loads. The fixture builds the panel by hand; the site, the link opener, the
 * assembly loader and the continuation write to one trace, so a run is judged by its lines and
 * their counts. A typical test publishes a list and an assembly, calls Show, steps frames until a
 * dialog or the continuation appears, then taps a button. Two tests without the fixture cover the
 * percent text and the choice of assembly source.
 */
#include "framework/launch/hot_update_panel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <thread>

#include "engine/core/engine.h"
#include "framework/core/app_const.h"
#include "framework/hotupdate/version_mgr.h"
#include "framework/launch/launch_test_util.h"

namespace hotupdate_test {
namespace {

using engine::ui::Rect;
constexpr const char* BASE = "http://updates.test/";
// Must stay BASE plus the assembly's file name, since the panel builds its request from
// settings.baseUrl, which SetUp sets to BASE.
constexpr const char* DLL_URL = "http://updates.test/HotFix_Project.dll";
// One key pair serves both sides: the site's files are signed with it and the panel gets its
// public half, so a file passes the check only while its signature matches its bytes.
const TestSigningKey KEY('\x05');

std::string Entry(const std::string& app, const std::string& packs = "") {
  return R"({"appVersion":")" + app + R"(","appUrl":"https://store.test/)" + app + R"(","updateList":[)" + packs + "]}";
}

// The panel as its template lays it out: a binder naming the ten controls, the two buttons
// inside the app update dialog, the retry button inside the error dialog, both dialogs hidden.
class Panel : public LaunchUiTest {
 public:
  void SetUp() override {
    LaunchUiTest::SetUp();
    // Counts such as "continue" == 1 hold per run, so lines left from an earlier round or from the
    // base setup must go.
    trace.Clear();
    site = std::make_shared<MemorySite>(trace);
    AppConst::DebugMode = true;
    engine::ui::RectTransform& root = ui->AddRect("HotUpdatePanel", {0, 0, 1280, 720});
    auto& version = ui->Add<engine::ui::Text>("versionText", {20, 680, 400, 30}, &root);
    auto& slider = ui->Add<engine::ui::Slider>("progressSlider", {140, 100, 1000, 20}, &root);
    auto& progress = ui->Add<engine::ui::Text>("progressText", {560, 130, 160, 30}, &root);
    auto& tips = ui->Add<engine::ui::Text>("tipsText", {340, 160, 600, 30}, &root);
    engine::ui::RectTransform& appDlg = ui->AddRect("appUpdateDlg", {340, 210, 600, 300}, &root);
    engine::ui::Button& next = ui->AddButton("nextBtn", {50, 30, 200, 60}, &appDlg);
    engine::ui::Button& update = ui->AddButton("updateBtn", {350, 30, 200, 60}, &appDlg);
    engine::ui::RectTransform& errorDlg = ui->AddRect("errorTipsDlg", {340, 210, 600, 300}, &root);
    auto& errorText = ui->Add<engine::ui::Text>("errorText", {50, 150, 500, 60}, &errorDlg);
    engine::ui::Button& retry = ui->AddButton("retryBtn", {200, 30, 200, 60}, &errorDlg);
    appDlg.GetSceneObject()->SetActive(false);
    errorDlg.GetSceneObject()->SetActive(false);
    object = root.GetSceneObject();
    // Sits on the same object as the panel, because that is where Show looks for it.
    auto* binder = object->AddComponent<PrefabBinder>();
    // The order matters to the last test, which erases index 3, tipsText, by position.
    binder->items = {{"versionText", &version},  {"progressSlider", &slider},       {"progressText", &progress},
                     {"tipsText", &tips},        {"appUpdateDlg", appDlg.GetSceneObject()}, {"nextBtn", &next},
                     {"updateBtn", &update},     {"errorTipsDlg", errorDlg.GetSceneObject()}, {"errorText", &errorText},
                     {"retryBtn", &retry}};
    panel = object->AddComponent<HotUpdatePanel>();
    panel->settings.transport = site;
    panel->settings.baseUrl = BASE;
    panel->settings.publicKeyHex = KEY.PublicKeyHex();
    panel->settings.openUrl = [this](const std::string& url) { trace.Add("open " + url); };
    // The bytes are traced before the answer is given, so a refused assembly still leaves its
    // "load" line. The loads flag is read at call time, so a test may change it after SetUp.
    panel->loadAssembly = [this](std::span<const uint8_t> bytes) {
      trace.Add("load " + std::string(bytes.begin(), bytes.end()));
      return loads;
    };
    Install("1.0.0.0", "1.0.0.0");
  }

  // A fresh panel for the next case of a table.
  void Renew() {
    // The new site starts empty, so Publish and ServeAssembly must come after this call. SetUp
    // does not reset loads; a table that changes it has to set it in every round.
    TearDown();
    SetUp();
  }

  void Install(const std::string& app, const std::string& res) {
    SetBuiltInVersion(app, res);
    VersionMgr::instance().Init();
  }
  // The signature covers the whole text with its brackets, so the list and its .sig must be
  // written together. Only the bodies change: a status or fault set on the file stays.
  void Publish(const std::string& entries) {
    std::string list = "[" + entries + "]";
    (*site)[std::string(BASE) + "update_list.json"].body = list;
    (*site)[std::string(BASE) + "update_list.json.sig"].body = KEY.SignHex(list);
  }
  // A test that wants a bad signature calls this first and then replaces the body, leaving the
  // signature of the old bytes.
  void ServeAssembly(const std::string& bytes) {
    (*site)[DLL_URL].body = bytes;
    (*site)[std::string(DLL_URL) + ".sig"].body = KEY.SignHex(bytes);
  }
  // The "continue" line stands for the launcher going on; its count shows whether the continuation
  // ran, and how often.
  void Show() {
    panel->Show([this] { trace.Add("continue"); });
  }
  // Frames until `done` holds; the downloader's thread runs between them.
  void StepUntil(const std::function<bool()>& done) {
    // Bounded, so a run that gets stuck fails instead of hanging: 20000 sleeps of 50 microseconds
    // are at least one second.
    for (int frame = 0; frame < 20000 && !done(); ++frame) {
      ui->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::string all;
    for (const std::string& line : trace.Lines()) all += "\n  " + line;
    // The trace is printed on failure to show how far the run got. A fatal failure returns from
    // this function only, so the calling test continues with its next line.
    ASSERT_TRUE(done()) << all;
  }
  bool Active(const engine::Ref<engine::SceneObject>& dlg) const { return dlg->ActiveSelf(); }
  std::string Text(const engine::Ref<engine::ui::Text>& text) const { return text->GetText(); }
  // Taps go by canvas position, as a user's would. A button whose canvas rectangle is {540, 240,
  // 200, 60} is tapped at (640, 270).
  engine::Vector2 Centre(const engine::Ref<engine::ui::Button>& button) const {
    Rect r = ui->CanvasRect(*dynamic_cast<engine::ui::RectTransform*>(button->GetTransform()));
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Compares whole lines, so "load MZ-good" does not match a longer line that contains it.
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : trace.Lines()) n += l == line;
    return n;
  }

  std::shared_ptr<MemorySite> site;
  engine::SceneObject* object = nullptr;
  HotUpdatePanel* panel = nullptr;
  bool loads = true;
};

TEST(HotUpdatePanelFormat, PercentHasTwoDecimalsAndADotInAnyLocale) {
  // A null locale only asks for the current one. The answer is copied into a string because later
  // setlocale calls may overwrite the returned buffer.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  // A comma locale where one is installed; the "C" run still checks the digits.
  for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    // Null means the locale is not installed; the previous one is then still in force, and running
    // the cases again would prove nothing.
    if (std::setlocale(LC_NUMERIC, locale) == nullptr) continue;
    SCOPED_TRACE(locale);
    // The last two cases are about rounding: 12.345 becomes 12.35, and 99.9999 becomes 100.00, so
    // the text can read full slightly before the value reaches 1.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0.00%"}, {0.01f, "1.00%"}, {0.5f, "50.00%"}, {1.0f, "100.00%"}, {0.12345f, "12.35%"}, {0.999999f, "100.00%"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatPercent(value), text) << value;
  }
  // The locale belongs to the whole process, so it must be put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(HotUpdatePanelFormat, AssemblySourceByDebugModeAndDeveloperFlag) {
  // The second path is the packaged data folder, which the developer cases expect in front of
  // HotFix/HotFix_Project.dll.
  engine::DataPaths::SetCurrent({"/w", "/pkg", "/b"});
  struct Case {
    bool debug, noDeveloper;
    HotFixAssemblySource want;
  };
  // The developer flag alone decides between packaged and fetched. Debug mode only picks the base
  // URL of a fetched assembly, so both developer rows want the same path.
  const Case cases[] = {
      {true, true, {false, std::string(AppConst::testWebUrl) + "HotFix_Project.dll"}},
      {false, true, {false, std::string(AppConst::WebUrl) + "HotFix_Project.dll"}},
      {true, false, {true, "/pkg/HotFix/HotFix_Project.dll"}},
      {false, false, {true, "/pkg/HotFix/HotFix_Project.dll"}},
  };
  for (const Case& c : cases) {
    HotFixAssemblySource got = ChooseHotFixAssemblySource(c.debug, c.noDeveloper);
    EXPECT_EQ(got.packaged, c.want.packaged) << c.debug << c.noDeveloper;
    EXPECT_EQ(got.location, c.want.location) << c.debug << c.noDeveloper;
  }
}

// The bar stops at 0.05 while the text stays exact: a value of 0.01 gives a bar of 0.05 and the
// text "1.00%". No frame runs after Show, so stepping the planner cannot change the values between
// a call and its check.
TEST_F(Panel, ProgressMovesTextAndSliderWithAFloorOnTheBar) {
  Publish(Entry("1.0.0.0"));
  Show();
  EXPECT_EQ(Text(panel->m_versionText), "app: 1.0.0.0 res: 1.0.0.0");
  const struct {
    float value, slider;
    const char* text;
  } cases[] = {{0.01f, 0.05f, "1.00%"}, {0.0f, 0.05f, "0.00%"}, {0.5f, 0.5f, "50.00%"}, {1.0f, 1.0f, "100.00%"}};
  for (const auto& c : cases) {
    panel->UpdateProgress(c.value);
    EXPECT_FLOAT_EQ(panel->m_progressSlider->Value(), c.slider) << c.value;
    EXPECT_EQ(Text(panel->m_progressText), c.text);
  }
}

TEST_F(Panel, ServerFailuresShowTheirTextAndRetryStartsAgain) {
  struct Case {
    const char* name;
    std::function<void(SiteFile&)> fault;
    const char* text;
  };
  const Case cases[] = {
      {"unreachable", [](SiteFile& f) { f.unreachable = true; }, "Failed to connect to update server, please try again!"},
      {"status 503", [](SiteFile& f) { f.status = 503; }, "Request to update server failed, please try again!"},
      {"not a list", [](SiteFile& f) { f.body = "{oops"; }, "Download exception, please check the network and try again!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    // Each case starts from a valid site and then spoils one thing in the list file, so the error
    // shown comes from that fault.
    Publish(Entry("1.0.0.0"));
    ServeAssembly("MZ-script");
    SiteFile& list = (*site)[std::string(BASE) + "update_list.json"];
    c.fault(list);
    Show();
    StepUntil([&] { return Active(panel->m_errorTipsDlg); });
    EXPECT_EQ(Text(panel->m_errorText), c.text);
    // The resource stage has not ended, so the retry has to start the update again rather than
    // fetch the assembly.
    EXPECT_FALSE(panel->Finished());

    // Publish writes only bodies, so the record is replaced first to clear the unreachable flag
    // and the status.
    list = SiteFile{};
    Publish(Entry("1.0.0.0"));
    ui->Tap(Centre(panel->m_retryBtn));
    EXPECT_FALSE(Active(panel->m_errorTipsDlg));
    StepUntil([&] { return Count("continue") == 1; });
    EXPECT_EQ(Count("load MZ-script"), 1);
  }
}

TEST_F(Panel, AppUpdateDialogsForcedAndOptional) {
  // Forced: only a newer app is listed, so the defer button is gone and the update button
  // opens the store page while the dialog stays.
  Publish(Entry("2.0.0.0"));
  Show();
  StepUntil([&] { return Active(panel->m_appUpdateDlg); });
  EXPECT_FALSE(panel->m_nextBtn->GetSceneObject()->ActiveSelf());
  ui->Tap(Centre(panel->m_fullAppUpdateBtn));
  EXPECT_TRUE(trace.Has("open https://store.test/2.0.0.0"));
  EXPECT_TRUE(Active(panel->m_appUpdateDlg));
  // Ten more frames give the panel a chance to go on behind the dialog, which a forced update must
  // not allow.
  ui->Step(10);
  EXPECT_FALSE(panel->Finished());

  // Optional: the running app is listed too; deferring hides the dialog and goes on.
  Renew();
  Publish(Entry("2.0.0.0") + "," + Entry("1.0.0.0"));
  ServeAssembly("MZ-script");
  Show();
  StepUntil([&] { return Active(panel->m_appUpdateDlg); });
  EXPECT_TRUE(panel->m_nextBtn->GetSceneObject()->ActiveSelf());
  ui->Tap(Centre(panel->m_nextBtn));
  EXPECT_FALSE(Active(panel->m_appUpdateDlg));
  StepUntil([&] { return Count("continue") == 1; });
}

TEST_F(Panel, RetryResumesTheDroppedPackFromItsPartialFile) {
  std::string bytes = MakePack({{"a.bundle", std::string(5000, 'a')}});
  std::string url = std::string(BASE) + "packs/p.zip";
  Publish(Entry("1.0.0.0", R"({"resVersion":"1.0.0.1","md5":")" + Md5Hex(bytes) + R"(","size":)" +
                               std::to_string(bytes.size()) + R"(,"url":")" + url + "\"}"));
  (*site)[url].body = bytes;
  // The first transfer breaks off after half the pack, and the retry must ask for the rest from
  // that byte. With a pack of 200 bytes the expected request ends in "bytes=100-".
  int64_t half = static_cast<int64_t>(bytes.size() / 2);
  (*site)[url].dropAfter = half;
  ServeAssembly("MZ-script");
  Show();
  StepUntil([&] { return Active(panel->m_errorTipsDlg); });
  EXPECT_EQ(Text(panel->m_errorText), "Download exception, please check the network and try again!");
  ui->Tap(Centre(panel->m_retryBtn));
  StepUntil([&] { return Count("continue") == 1; });
  EXPECT_TRUE(trace.Has("GET " + url + " bytes=" + std::to_string(half) + "-"));
  // The resource version is written to the update folder, which shows that the resumed pack was
  // taken over and not merely downloaded.
  EXPECT_EQ(ReadText(UpdateFolder() / "version.txt").find("1.0.0.1") != std::string::npos, true);
}

TEST_F(Panel, QuitDuringADownloadStopsItAndKeepsThePartialFile) {
  // Hooks without a planner do nothing.
  ui->Step(3);
  engine::Engine::Quit();

  Renew();
  std::string noise(5000, '\0');
  uint32_t state = 12345;  // incompressible, so the pack is larger than the held part
  // Unsigned arithmetic wraps, and the fixed seed gives the same bytes on each run. The top eight
  // bits are taken because the low bits of such a generator repeat in short cycles.
  for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  std::string bytes = MakePack({{"a.bundle", noise}});
  // With a pack of 700 bytes or fewer the hold would never take effect, and the download could
  // finish before the quit.
  ASSERT_GT(bytes.size(), 700u);
  std::string md5 = Md5Hex(bytes);
  std::string url = std::string(BASE) + "packs/q.zip";
  Publish(Entry("1.0.0.0", R"({"resVersion":"1.0.0.1","md5":")" + md5 + R"(","size":)" + std::to_string(bytes.size()) +
                               R"(,"url":")" + url + "\"}"));
  (*site)[url].body = bytes;
  (*site)[url].holdAfter = 700;
  Show();
  // The partial file lies in the writable folder under the pack's MD5.
  fs::path partial = Writable() / md5;
  // The site holds back everything after byte 700, so the file rests at exactly this size and the
  // quit lands in the middle of the download.
  StepUntil([&] { return fs::exists(partial) && fs::file_size(partial) == 700; });
  engine::Engine::Quit();
  // A frame after the quit would bring out a late planner report that finishes the update or
  // touches the file.
  ui->Step();
  EXPECT_TRUE(fs::exists(partial));
  EXPECT_EQ(fs::file_size(partial), 700u);
  EXPECT_FALSE(panel->Finished());
}

TEST_F(Panel, AssemblyIsLoadedOnlyWhenFetchedAndSigned) {
  struct Case {
    const char* name;
    std::function<void(Panel&)> serve;
    bool loaderSucceeds;
    const char* errorText;  // null: loaded, the launcher goes on
  };
  // In the tampered case the signature belongs to MZ-good while the body is MZ-evil. In the last
  // case fetch and signature are fine and only the script host says no.
  const Case cases[] = {
      {"signed", [](Panel& p) { p.ServeAssembly("MZ-good"); }, true, nullptr},
      {"tampered", [](Panel& p) { p.ServeAssembly("MZ-good"), (*p.site)[DLL_URL].body = "MZ-evil"; }, true,
       "Download exception, please check the network and try again!"},
      {"unsigned", [](Panel& p) { (*p.site)[DLL_URL].body = "MZ-good"; }, true,
       "Download exception, please check the network and try again!"},
      {"absent", [](Panel&) {}, true, "Failed to connect to update server, please try again!"},
      {"host refuses it", [](Panel& p) { p.ServeAssembly("MZ-good"); }, false,
       "Download exception, please check the network and try again!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    Publish(Entry("1.0.0.0"));
    c.serve(*this);
    loads = c.loaderSucceeds;
    Show();
    StepUntil([&] { return Count("continue") == 1 || Active(panel->m_errorTipsDlg); });
    // Logged in the failing cases as well: the resources are complete each time, and only the
    // assembly stage goes wrong.
    EXPECT_TRUE(trace.Has("log: [HotFix]热更完成资源部分"));
    if (c.errorText == nullptr) {
      EXPECT_EQ(Count("load MZ-good"), 1);
      // After a successful load the panel's own object is switched off.
      EXPECT_FALSE(object->ActiveSelf());
      EXPECT_TRUE(trace.Has("log: [HotFix]热更完成代码部分"));
      continue;
    }
    EXPECT_EQ(Text(panel->m_errorText), c.errorText);
    EXPECT_EQ(Count("continue"), 0);
    EXPECT_FALSE(trace.Has("log: [HotFix]热更完成代码部分"));
    // Bytes that fail the signature check must not reach the loader at all.
    EXPECT_EQ(Count("load MZ-evil"), 0);
    // The host logs its own refusal; the panel logs the assemblies it never handed over.
    if (c.loaderSucceeds) {
      EXPECT_EQ(Count("load MZ-good"), 0);
      EXPECT_TRUE(trace.Has("error: 加载热更DLL失败，请确保已经编译过热更DLL"));
    }

    // Retry fetches the assembly again, not the resources.
    ServeAssembly("MZ-good");
    loads = true;
    // Without this, the list request from the first round would still be in the trace and the last
    // check of the loop would fail.
    trace.Clear();
    ui->Tap(Centre(panel->m_retryBtn));
    StepUntil([&] { return Count("continue") == 1; });
    EXPECT_TRUE(trace.Has(std::string("GET ") + DLL_URL));
    EXPECT_FALSE(trace.Has(std::string("GET ") + BASE + "update_list.json"));
  }
}

TEST_F(Panel, LateReportsFinishNothingTwice) {
  Publish(Entry("1.0.0.0"));
  ServeAssembly("MZ-good");
  Show();
  StepUntil([&] { return Count("continue") == 1; });
  // Both reports lead to Finish, which has already run and must ignore them. The frames after them
  // would let a second assembly routine show itself.
  panel->NothingUpdate();
  panel->OnAllDownloadDone();
  ui->Step(5);
  EXPECT_EQ(Count("continue"), 1);
  EXPECT_EQ(Count("load MZ-good"), 1);
  EXPECT_EQ(Count("log: [HotFix]热更完成资源部分"), 1);
}

TEST_F(Panel, DeveloperBuildLoadsThePackagedAssemblyWithoutTheServer) {
  WriteText(m_root / "packaged" / "HotFix" / "HotFix_Project.dll", "MZ-packaged");
  // The developer flag selects the packaged assembly. Nothing was published on the site, so the
  // run can only finish without it.
  panel->settings.isNoDeveloper = false;
  Show();
  StepUntil([&] { return Count("continue") == 1; });
  EXPECT_EQ(Count("load MZ-packaged"), 1);
  // Covers the update list too: a developer build makes no request of either kind.
  EXPECT_TRUE(trace.Only("GET ").empty());
}

TEST_F(Panel, ShowWithoutABinderOrAControlRaisesNamingIt) {
  // Index 3 is tipsText in the order SetUp lists the items.
  object->GetComponent<PrefabBinder>()->items.erase(object->GetComponent<PrefabBinder>()->items.begin() + 3);
  EXPECT_THROW(
      {
        try {
          // The inner catch checks that the message names the control, then throws again so that
          // EXPECT_THROW still sees the exception.
          Show();
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("tipsText"), std::string::npos) << e.what();
          throw;
        }
      },
      std::runtime_error);
  // This object carries the panel alone, so Show fails at the binder lookup, before any control is
  // bound.
  auto* bare = engine::SceneObject::Create("Bare")->AddComponent<HotUpdatePanel>();
  EXPECT_THROW(bare->Show([] {}), std::runtime_error);
}

}  // namespace
}  // namespace hotupdate_test
