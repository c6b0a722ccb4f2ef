#pragma once
// The engine's web thread: one libcurl multi handle that runs every transfer. Created on first
// use and never destroyed, so a transfer still in flight at exit touches nothing freed.

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine::net::detail {

class Transfer;

class WebThread {
 public:
  static WebThread& Instance();

  void Add(std::shared_ptr<Transfer> transfer);
  // Thread-safe: makes the loop look at cancels, resumes and new work at once.
  void Wake();

 private:
  WebThread();
  void Run();
  void TakeIncoming();
  void Collect();
  // Cancels, time-outs and resumes of the active transfers; true when one was resumed.
  bool Supervise();
  void Remove(CURL* easy, CURLcode code);

  CURLM* m_multi = nullptr;
  std::mutex m_mutex;
  std::vector<std::shared_ptr<Transfer>> m_incoming;
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> m_active;  // web thread only
  std::thread m_thread;
};

}  // namespace engine::net::detail
