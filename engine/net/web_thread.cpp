/*
 * Runs the queued transfers on one background thread that drives a libcurl multi handle. Callers
 * add to a queue under m_mutex and wake the loop; a pass takes in the queue, lets curl work,
 * collects finished handles, then applies deadlines and resumes. m_active needs no lock because
 * just the loop touches it, and a transfer leaves it through Remove, which reports the result.
 */
#include "engine/net/web_thread.h"

#include <algorithm>
#include <chrono>

#include "engine/net/web_transfer.h"

namespace engine::net::detail {

namespace {
// Bounds the wait between deadline checks while transfers are active.
constexpr long SUPERVISE_INTERVAL_MS = 50;
constexpr int IDLE_WAIT_MS = 60'000;
}  // namespace

WebThread& WebThread::Instance() {
  static WebThread* instance = new WebThread();  // never destroyed, see the header
  return *instance;
}

WebThread::WebThread() {
  // The global set-up must precede other curl calls, and m_multi must exist before Run starts to
  // use it.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  m_multi = curl_multi_init();
  m_thread = std::thread([this] { Run(); });
  m_thread.detach();
}

void WebThread::Add(std::shared_ptr<Transfer> transfer) {
  {
    std::lock_guard lock(m_mutex);
    m_incoming.push_back(std::move(transfer));
  }
  Wake();
}

void WebThread::Wake() { curl_multi_wakeup(m_multi); }

void WebThread::TakeIncoming() {
  std::vector<std::shared_ptr<Transfer>> incoming;
  {
    std::lock_guard lock(m_mutex);
    // Swapping the queue out frees the lock early: Finish below can run a callback that calls Add,
    // which would deadlock if m_mutex were still held.
    incoming.swap(m_incoming);
  }
  for (auto& transfer : incoming) {
    CURL* easy = transfer->m_easy;
    CURLMcode added = curl_multi_add_handle(m_multi, easy);
    if (added != CURLM_OK) {
      {
        std::lock_guard lock(transfer->m_mutex);
        transfer->FailLocked(WebResult::ConnectionError, std::string("cannot start: ") + curl_multi_strerror(added));
      }
      transfer->Finish(CURLE_FAILED_INIT);
      continue;
    }
    m_active.emplace(easy, std::move(transfer));
  }
}

void WebThread::Remove(CURL* easy, CURLcode code) {
  auto it = m_active.find(easy);
  if (it == m_active.end()) return;
  // This local reference keeps the transfer alive through Finish, after m_active has dropped its
  // own.
  std::shared_ptr<Transfer> transfer = std::move(it->second);
  m_active.erase(it);
  curl_multi_remove_handle(m_multi, easy);
  transfer->Finish(code);
}

void WebThread::Collect() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
    if (message->msg == CURLMSG_DONE) Remove(message->easy_handle, message->data.result);
  }
}

bool WebThread::Supervise() {
  const auto now = Transfer::Clock::now();
  std::vector<CURL*> stopped;
  bool resumed = false;
  for (auto& [easy, transfer] : m_active) {
    if (transfer->CheckDeadlines(now)) {
      stopped.push_back(easy);
    } else if (transfer->TakeResumeRequest()) {
      curl_easy_pause(easy, CURLPAUSE_CONT);
      resumed = true;
    }
  }
  // Removal waits for the end of the loop because Remove erases from m_active, which would
  // invalidate the iterator in use.
  for (CURL* easy : stopped) Remove(easy, CURLE_ABORTED_BY_CALLBACK);
  return resumed;
}

void WebThread::Run() {
  for (;;) {
    TakeIncoming();
    int running = 0;
    curl_multi_perform(m_multi, &running);
    Collect();
    const bool resumed = Supervise();
    if (resumed) continue;  // the resumed transfer has data waiting for perform
    long curlWait = -1;
    curl_multi_timeout(m_multi, &curlWait);
    int wait = IDLE_WAIT_MS;
    // A curl timer of 200 ms waits 50, one of 10 ms waits 10, and -1 (no timer) waits 50.
    if (!m_active.empty()) wait = static_cast<int>(curlWait < 0 ? SUPERVISE_INTERVAL_MS : std::min(curlWait, SUPERVISE_INTERVAL_MS));
    curl_multi_poll(m_multi, nullptr, 0, wait, nullptr);
  }
}

}  // namespace engine::net::detail
