#include "framework/net/package_queue.h"

#include <iterator>

void PackageQueue::pushCmd(SpStream stream) {
  std::lock_guard lock(_dataLocker);
  _cmdList.push_back(std::move(stream));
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
