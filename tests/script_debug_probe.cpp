// Starts the script host in the mode given ("debug" or "release"), loads the script, runs a
// few frames and prints every TCP socket this process listens on, one "LISTEN ip:port" a line.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/atomic_file.h"
#include "framework/core/app_const.h"
#include "framework/scripthost/hot_fix_mgr.h"

namespace {

std::set<std::string> OwnSocketInodes() {
  std::set<std::string> inodes;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return inodes;
  while (dirent* entry = readdir(dir)) {
    char target[256];
    std::string link = std::string("/proc/self/fd/") + entry->d_name;
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string text(target, static_cast<size_t>(n));
    if (text.rfind("socket:[", 0) == 0) inodes.insert(text.substr(8, text.size() - 9));
  }
  closedir(dir);
  return inodes;
}

// "0100007F:DAC0" (little-endian IPv4) as "127.0.0.1:56000"; IPv6 stays hex.
std::string Address(const std::string& hex) {
  auto colon = hex.find(':');
  std::string ip = hex.substr(0, colon);
  unsigned port = std::stoul(hex.substr(colon + 1), nullptr, 16);
  if (ip.size() != 8) return "[" + ip + "]:" + std::to_string(port);
  unsigned long raw = std::stoul(ip, nullptr, 16);
  return std::to_string(raw & 0xff) + "." + std::to_string((raw >> 8) & 0xff) + "." +
         std::to_string((raw >> 16) & 0xff) + "." + std::to_string(raw >> 24) + ":" + std::to_string(port);
}

std::vector<std::string> Listening() {
  std::set<std::string> own = OwnSocketInodes();
  std::vector<std::string> found;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, skip, inode;
      fields >> slot >> local >> remote >> state;
      for (int i = 0; i < 5; ++i) fields >> skip;  // tx:rx tr:when retrnsmt uid timeout
      fields >> inode;
      if (state == "0A" && own.count(inode)) found.push_back(Address(local));
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s debug|release SCRIPT_DLL\n", argv[0]);
    return 2;
  }
  bool debug = std::string(argv[1]) == "debug";
  AppConst::DebugMode = debug;
  engine::Engine::Reset();
  HotFixMgr* host = HotFixMgr::Instance();
  auto dll = engine::ReadWholeFile(argv[2]);
  if (!dll) {
    std::fprintf(stderr, "%s\n", dll.Error().c_str());
    return 2;
  }
  host->LoadHotFixAssembly(std::vector<uint8_t>(dll->begin(), dll->end()));
  host->EnterHotGameAsync({});
  for (int i = 0; i < 10; ++i) engine::Engine::Step(0.02);
  if (!host->_isGameStart) return 3;
  std::vector<std::string> found = Listening();
  // The debugger agent binds on its own thread; give it up to ten seconds to appear.
  for (int i = 0; debug && found.empty() && i < 1000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    found = Listening();
  }
  for (const std::string& address : found) std::printf("LISTEN %s\n", address.c_str());
  std::fflush(stdout);
  // The agent thread cannot be stopped cleanly; leave without running destructors.
  _exit(0);
}
