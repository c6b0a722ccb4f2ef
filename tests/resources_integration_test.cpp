// The sample config bundle read by fresh client processes, first from the packaged folder,
// then from a hot-update copy; stored settings carried from one process to the next.

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;

// A status of -1 means that popen failed or that the shell it started did not exit normally; it
// cannot be confused with an exit code, which is 0 or more.
struct ChildRun {
  std::vector<std::string> lines;
  int status = -1;
};

// Runs the client to its end and collects its standard output. Each argument is put in single
// quotes, so a path with spaces stays one word to the shell; an argument must not contain a single
// quote itself.
ChildRun RunChild(const std::vector<std::string>& args) {
  std::string command = RESOURCES_CHILD_PATH;
  for (const std::string& arg : args) command += " '" + arg + "'";
  ChildRun run;
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) return run;
  char buffer[4096];
  // fgets takes at most 4095 bytes at a time, so a longer line would arrive as two entries; the
  // expected lines are far shorter. A last line without a newline is kept as well.
  while (std::fgets(buffer, sizeof buffer, out)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    run.lines.push_back(line);
  }
  // pclose waits for the process to end, so whatever it saved is written before the next child
  // starts. Reading to the end of the output first keeps the child from blocking on a full pipe.
  int status = ::pclose(out);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The process id keeps test programs running at the same time apart. Ids are reused, so a folder
// left by an earlier run is removed first; remove_all accepts a path that does not exist.
fs::path FreshDir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The list is compared as a whole, so it fixes the order of rows and sections as well as their
// text: resources, one id lookup, audio, sprites, strings, error count. A change to the sample
// bundle or to the print format in the child has to be repeated here. The final entry makes any
// logged error fail the comparison.
const std::vector<std::string> EXPECTED_TABLES = {
    "resource 1001 GUI/LoadPanel.prefab LoadPanel 1001",
    "resource 1002 GUI/StartPanel.prefab StartPanel 1002",
    "resource 1003 GUI/HotUpdatePanel.prefab HotUpdatePanel 1003",
    "resource 1101 GUI/Font/FontList.prefab FontList 1101",
    "resource 2001 Sound/Music/bg.wav bg 2001",
    "resource 2002 Sound/UI/click.wav click 2002",
    "resource 2003 Sound/UI/reward.ogg reward 2003",
    "resource 3001 GUI/Atlas/common.spriteatlas common 3001",
    "resource 3002 GUI/Atlas/icons.spriteatlas icons 3002",
    "resource 3101 GUI/Icons/GameIcons.asset GameIcons 3101",
    "resource 4001 Effect/boom.prefab boom 4001",
    "resource 4002 Effect/sparkle.prefab sparkle 4002",
    "uri 2002 Sound/UI/click.wav",
    "audio bg.wav 2001 0.8 0",
    "audio click.wav 2002 1 0",
    "audio reward.ogg 2003 0.65 -1",
    "sprite btn_start GUI/Atlas/common.spriteatlas",
    "sprite btn_close GUI/Atlas/common.spriteatlas",
    "sprite progress_bar GUI/Atlas/common.spriteatlas",
    "sprite icon_gold GUI/Atlas/icons.spriteatlas",
    "sprite icon_gem GUI/Atlas/icons.spriteatlas",
    "string start_game | 开始游戏 | 開始遊戲 | Start game | Bắt đầu trò chơi | Iniciar jogo",
    "string checking_update | 正在检查更新 | 正在檢查更新 | Checking for updates | Đang kiểm tra cập nhật | Verificando atualizações",
    "string downloading | 正在下载资源 {0}/{1} | 正在下載資源 {0}/{1} | Downloading resources {0}/{1} | Đang tải tài nguyên {0}/{1} | Baixando recursos {0}/{1}",
    "string network_error | 网络连接失败，请重试 | 網路連線失敗，請重試 | Network error, please retry | Lỗi kết nối mạng, vui lòng thử lại | Erro de rede, tente novamente",
    "string update_app | 发现新版本，请更新 | 發現新版本，請更新 | A new version is available |  | Nova versão disponível",
    "string requesting_update | 正在请求更新，请稍候… | 正在請求更新，請稍候… | Please wait while requesting an update... | Đang yêu cầu cập nhật, vui lòng đợi... | Aguarde enquanto solicitamos a atualização...",
    "string downloading_pack | 正在下载更新包，请稍候… | 正在下載更新包，請稍候… | Please wait while downloading update pack... | Đang tải gói cập nhật, vui lòng đợi... | Aguarde enquanto o pacote de atualização é baixado...",
    "string verifying_file | 正在校验文件，请稍候… | 正在校驗檔案，請稍候… | Please wait while verifying file... | Đang kiểm tra tệp, vui lòng đợi... | Aguarde enquanto o arquivo é verificado...",
    "string unzipping | 正在解压文件，请稍候… | 正在解壓縮檔案，請稍候… | Unzip the file, please wait... | Đang giải nén tệp, vui lòng đợi... | Descompactando o arquivo, aguarde...",
    "string error_connect | 连接更新服务器失败，请重试！ | 連線更新伺服器失敗，請重試！ | Failed to connect to update server, please try again! | Không kết nối được máy chủ cập nhật, vui lòng thử lại! | Falha ao conectar ao servidor de atualização, tente novamente!",
    "string error_request | 请求更新服务器失败，请重试！ | 請求更新伺服器失敗，請重試！ | Request to update server failed, please try again! | Yêu cầu đến máy chủ cập nhật thất bại, vui lòng thử lại! | A solicitação ao servidor de atualização falhou, tente novamente!",
    "string error_download | 下载异常，请检查网络后重试！ | 下載異常，請檢查網路後重試！ | Download exception, please check the network and try again! | Lỗi tải xuống, vui lòng kiểm tra mạng và thử lại! | Erro no download, verifique a rede e tente novamente!",
    "string retry | 重试 | 重試 | Retry | Thử lại | Tentar novamente",
    "string next_time | 下次再说 | 下次再說 | Next time | Để lần sau | Mais tarde",
    "string update_now | 立即更新 | 立即更新 | Update now | Cập nhật ngay | Atualizar agora",
    "string loading | 加载中… | 載入中… | Loading... | Đang tải... | Carregando...",
    "string version_label | 应用 {0} · 资源 {1} | 應用 {0} · 資源 {1} | App {0} · Resources {1} | Ứng dụng {0} · Tài nguyên {1} | App {0} · Recursos {1}",
    "string progress_percent | {0:0.00}% | {0:0.00}% | {0:0.00}% | {0:0.00}% | {0:0.00}%",
    "string language_name | 简体中文 | 繁體中文 | English | Tiếng Việt | Português",
    "string reward_names | 1:金币;2:钻石;3:体力 | 1:金幣;2:鑽石;3:體力 | 1:Gold;2:Diamonds;3:Stamina | 1:Vàng;2:Kim cương;3:Thể lực | 1:Ouro;2:Diamantes;3:Energia",
    "string 14701 | 未知条目 {0} | 未知條目 {0} | Unknown entry {0} | Mục không xác định {0} | Entrada desconhecida {0}",
    "errors 0",
};

// Three processes get the same two folders and only the files in them change between runs. Each
// run needs a new process, because a bundle once loaded stays in the client's BundleMgr instance.
TEST(ResourcesIntegrationTest, SampleConfigBundleFromPackagedThenUpdateFolder) {
  fs::path root = FreshDir("resources_integration_tables");
  fs::path data = root / "data";
  fs::path packaged = root / "packaged";
  fs::create_directories(packaged / "res");
  fs::copy_file(SAMPLE_CONFIG_BUNDLE, packaged / "res" / "normalcfg.bundle");

  // The data folder has not been created yet, so this run also covers a client started without
  // one.
  ChildRun fromPackaged = RunChild({"tables", data.string(), packaged.string()});
  EXPECT_EQ(fromPackaged.status, 0);
  EXPECT_EQ(fromPackaged.lines, EXPECTED_TABLES);

  // The hot update delivers its copy; the packaged one is now unreadable, so any fallback to
  // it would show as errors.
  fs::create_directories(data / "update");
  // The update copy lies directly in "update", while the packaged one lies in "res".
  fs::copy_file(SAMPLE_CONFIG_BUNDLE, data / "update" / "normalcfg.bundle");
  { std::ofstream(packaged / "res" / "normalcfg.bundle", std::ios::trunc) << "not a bundle"; }
  ChildRun fromUpdate = RunChild({"tables", data.string(), packaged.string()});
  EXPECT_EQ(fromUpdate.status, 0);
  // The same list must come out again: the bundle's contents are equal, and only the place it is
  // read from differs.
  EXPECT_EQ(fromUpdate.lines, EXPECTED_TABLES);

  // Without any copy the client reports it and loads nothing.
  fs::remove(data / "update" / "normalcfg.bundle");
  fs::remove(packaged / "res" / "normalcfg.bundle");
  ChildRun none = RunChild({"tables", data.string(), packaged.string()});
  EXPECT_EQ(none.status, 1);
  // The child still prints its error count after this line. That number is not fixed here, so the
  // test looks for the message alone and does not compare the whole output.
  EXPECT_THAT(none.lines, Contains("no config bundle"));
  fs::remove_all(root);
}

// The two processes share nothing but the data folder, so a value that the second one prints must
// have been read from disk.
TEST(ResourcesIntegrationTest, StoredSettingsSurviveARestart) {
  fs::path data = FreshDir("resources_integration_settings");
  ChildRun written = RunChild({"write-settings", data.string()});
  EXPECT_EQ(written.status, 0);
  EXPECT_THAT(written.lines, ElementsAre("saved", "errors 0"));
  ChildRun read = RunChild({"read-settings", data.string()});
  EXPECT_EQ(read.status, 0);
  // LANGUAGE_TYPE is 3 because the later change to 4 came after the save, and "unsaved" is absent
  // for the same reason. The secret comes back as plain text only if the hex conversion and the
  // decryption both undo what the writer did.
  EXPECT_THAT(read.lines, ElementsAre("player_name Nguyễn 小明", "s1 华东一区", "s2 Máy chủ 2", "LANGUAGE_TYPE 3",
                                      "SOUND_VOLUME_FACTOR 0.35", "isFirstTime 0", "unsaved absent",
                                      "secret token-1234", "errors 0"));
  // The EXPECT checks above do not end the test when they fail, so the folder is removed in that
  // case too.
  fs::remove_all(data);
}

}  // namespace
