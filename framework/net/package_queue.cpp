/*
 * Passes frames between threads through one vector behind a mutex, swapping whole buffers where
 * one side is empty and moving the frames one by one otherwise.
 */
#include "framework/net/package_queue.h"

#include <iterator>

void PackageQueue::pushCmd(SpStream stream) {
  std::lock_guard lock(_dataLocker);
  _cmdList.push_back(std::move(stream));
}

void PackageQueue::pushCmds(std::vector<SpStream>& streams) {
  {
    std::lock_guard lock(_dataLocker);
    if (_cmdList.empty()) {
      // The caller gets the queue's old empty buffer in exchange, so both allocations keep being
      // reused.
      _cmdList.swap(streams);
    } else {
      _cmdList.insert(_cmdList.end(), std::make_move_iterator(streams.begin()), std::make_move_iterator(streams.end()));
    }
  }
  // Runs after the lock is released, so destroying leftover frames holds nobody up.
  streams.clear();
}

void PackageQueue::getCmdListAndClear(std::vector<SpStream>& list) {
  std::lock_guard lock(_dataLocker);
  if (list.empty()) {
    // Hands the whole buffer over: the receive thread waits for a swap, not a copy.
    list.swap(_cmdList);
    return;
  }
  list.insert(list.end(), std::make_move_iterator(_cmdList.begin()), std::make_move_iterator(_cmdList.end()));
  _cmdList.clear();
}

void PackageQueue::Clear() {
  std::lock_guard lock(_dataLocker);
  _cmdList.clear();
}
