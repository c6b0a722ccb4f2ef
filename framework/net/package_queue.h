#pragma once
// The hand-over of received frames from the socket's receive thread to the main thread, which
// takes them all at once during the connection's per-frame update.

#include <mutex>
#include <vector>

#include "framework/net/sproto/sp_stream.h"

class PackageQueue {
 public:
  // Receive thread: appends one frame.
  void pushCmd(SpStream stream);
  // Receive thread: appends the frames in order under one lock, and empties streams (its
  // capacity stays for the next batch).
  void pushCmds(std::vector<SpStream>& streams);
  // Main thread: appends every queued frame to list, in arrival order, and empties the queue.
  void getCmdListAndClear(std::vector<SpStream>& list);
  void Clear();

 private:
  std::vector<SpStream> _cmdList;
  std::mutex _dataLocker;
};
