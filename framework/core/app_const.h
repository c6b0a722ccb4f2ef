#pragma once
// Constants, build settings and process-wide settings of the framework. Main thread only.

#include <string>

class AppConst {
 public:
  static constexpr const char* National = "CN";
  static constexpr const char* MailNation = "PE";
  static constexpr bool ExampleMode = false;
  static constexpr int TimerInterval = 1;
  static constexpr int GameFrameRate = 60;
  static constexpr const char* AppName = "Moravane";
  static constexpr const char* LuaTempDir = "Lua/";
  static constexpr const char* ExtName = ".bundle";
  static constexpr const char* AppPrefix = "Moravane_";
  // Update server bases (build settings, which a client may override at start-up before the
  // launch); "update_list.json" and "HotFix_Project.dll" are appended directly, so each ends
  // with '/'.
  static inline std::string testWebUrl = FRAMEWORK_TEST_WEB_URL;
  static inline std::string WebUrl = FRAMEWORK_WEB_URL;

  // Debug mode: test update server, stopwatch logs, test canvas and debug console. The
  // launcher sets it to the negation of GameConfig.isRelease.
  static inline bool DebugMode = true;
  static inline bool openLogCat = false;
  static inline std::string UserId;
  static inline int SocketPort = 0;
  static inline std::string SocketAddress;
  static inline bool UseFileList = true;
  static inline std::string LuaFileListName = "LuaFileList.lua";
  static inline std::string LuaSecretKey = FRAMEWORK_LUA_SECRET_KEY;

  // The application's data folder followed by "/Moravane".
  static std::string FrameworkRoot(const std::string& applicationDataFolder);
};
