#pragma once
// Test helpers around tools/update-server: a temporary site folder, a throw-away CA made with
// tools/test-ca/make-test-ca, and the server as a child process on a free loopback port.
// The child dies with the test process (PR_SET_PDEATHSIG) and is killed by the destructor.
// Needs UPDATE_SERVER_PROGRAM and MAKE_TEST_CA_SCRIPT defined by the build.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/file_test_util.h"

namespace test_support {

using engine::testing::TempDir;

// How many lines contain part (request log lines, say).
inline int CountContaining(const std::vector<std::string>& lines, std::string_view part) {
  int n = 0;
  for (const std::string& line : lines) n += line.find(part) != std::string::npos;
  return n;
}

// Deterministic bytes that are not a repeating pattern, so an offset error shows.
inline std::string PatternBytes(size_t size, uint32_t seed = 1) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state);
  }
  return bytes;
}

// A CA in `dir` plus server certificates signed by it.
class TestCa {
 public:
  explicit TestCa(std::filesystem::path dir) : m_dir(std::move(dir)) {}
  // Writes STEM.pem and STEM.key for the hosts (default: localhost, 127.0.0.1, ::1).
  void Issue(const std::string& stem, const std::vector<std::string>& hosts = {}) const {
    std::string command = std::string(MAKE_TEST_CA_SCRIPT) + " --stem " + stem + " '" + m_dir.string() + "'";
    for (const std::string& host : hosts) command += " " + host;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make-test-ca failed: " + command);
  }
  std::filesystem::path CaFile() const { return m_dir / "ca.pem"; }
  std::filesystem::path Cert(const std::string& stem) const { return m_dir / (stem + ".pem"); }
  std::filesystem::path Key(const std::string& stem) const { return m_dir / (stem + ".key"); }

 private:
  std::filesystem::path m_dir;
};

class UpdateServerProcess {
 public:
  // `args` come after "--root ROOT --port 0". Throws when the server does not report a port.
  UpdateServerProcess(const std::filesystem::path& root, const std::vector<std::string>& args = {})
      : m_logFile(NextLogFile(root)) {
    std::vector<std::string> argv = {UPDATE_SERVER_PROGRAM, "--root", root.string(), "--port", "0"};
#ifdef TEST_EMULATOR
    argv.insert(argv.begin(), TEST_EMULATOR);  // qemu-user cannot exec an arm64 program by itself
#endif
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      int fd = open(m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      std::vector<char*> raw;
      for (std::string& arg : argv) raw.push_back(arg.data());
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream log(m_logFile);
      std::string first;
      if (std::getline(log, first) && !log.eof()) {
        m_port = std::stoi(first);
        return;
      }
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        throw std::runtime_error("update-server exited before reporting its port");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
    throw std::runtime_error("update-server reported no port within 20 s");
  }
  ~UpdateServerProcess() { Kill(); }
  UpdateServerProcess(const UpdateServerProcess&) = delete;
  UpdateServerProcess& operator=(const UpdateServerProcess&) = delete;

  int Port() const { return m_port; }
  std::string Url(const std::string& scheme, const std::string& host, const std::string& path) const {
    return scheme + "://" + host + ":" + std::to_string(m_port) + path;
  }
  std::string HttpUrl(const std::string& path) const { return Url("http", "127.0.0.1", path); }
  std::string HttpsUrl(const std::string& path) const { return Url("https", "localhost", path); }

  // The request lines logged so far ("GET /a.bin range=bytes=5- -> 206 95").
  std::vector<std::string> RequestLog() const {
    std::ifstream log(m_logFile);
    std::vector<std::string> lines;
    std::string line;
    std::getline(log, line);  // the port
    while (std::getline(log, line)) lines.push_back(line);
    return lines;
  }

  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  // One log per server, so a restarted server's port is never read from its predecessor's log.
  static std::filesystem::path NextLogFile(const std::filesystem::path& root) {
    static int s_count = 0;
    return root.parent_path() / (root.filename().string() + "-server-" + std::to_string(++s_count) + ".log");
  }

  std::filesystem::path m_logFile;
  pid_t m_pid = -1;
  int m_port = 0;
};

}  // namespace test_support
