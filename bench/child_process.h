#pragma once
// Runs a peer program (md5sum, unzip) as a child process inside a benchmark, so both sides
// are timed in the same run on the same files.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// Runs argv with stdout and stderr sent to /dev/null; throws unless it exits with status 0.
inline void RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
}

// Deterministic fill: fast xorshift bytes, or text-like bytes that deflate about 3:1.
inline void Fill(std::vector<uint8_t>& bytes, uint64_t seed, bool compressible) {
  static constexpr char WORDS[] = "asset bundle texture prefab audio clip font panel update pack config table ";
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k) {
      uint8_t random = static_cast<uint8_t>(state >> (8 * k));
      bytes[i + k] = compressible ? (random < 64 ? random : static_cast<uint8_t>(WORDS[(i + k + (random >> 6)) % (sizeof WORDS - 1)])) : random;
    }
  }
}

}  // namespace bench
