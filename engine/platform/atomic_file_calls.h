#pragma once
// The system calls AtomicFileWriter makes, replaceable so tests can make each one fail in turn.
// Not installed: production code never changes them. Swap only while no writer is in use.

#include <sys/types.h>

namespace engine {

struct AtomicFileCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The calls in use; the defaults are the plain system calls.
AtomicFileCalls& CurrentAtomicFileCalls();

}  // namespace engine
