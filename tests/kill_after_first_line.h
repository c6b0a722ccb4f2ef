#pragma once
// Runs a program as a child, reads the first line it writes to stdout, then kills it with
// SIGKILL: a crash at a moment the child chose. A cross build's child runs through the emulator.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct KilledChild {
  std::string firstLine;
  bool killedBySigkill = false;
  int status = 0;
};

inline KilledChild KillAfterFirstLine(std::vector<std::string> argv) {
#ifdef TEST_EMULATOR
  argv.insert(argv.begin(), TEST_EMULATOR);
#endif
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  KilledChild result;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') result.firstLine += c;
  ::close(out[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, &result.status, 0);
  result.killedBySigkill = WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGKILL;
  return result;
}
