/*
 * Collects a whole response body through a transfer and hands the result over on the main thread.
 * The transfer's finish callback only queues a weak reference; DeliverCompletions takes the queue
 * and completes the requests that still exist. SendAndWait blocks and completes directly instead.
 * Result, error and body keep their initial values until Complete copies them, while status and
 * byte counts are read from the transfer.
 */
#include "engine/net/web_request.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/net/web_transfer.h"

namespace engine::net {

namespace {
// Requests whose transfer finished, waiting for the main thread. Never destroyed: the web
// thread may still finish a transfer while the process exits.
struct FinishedList {
  std::mutex mutex;
  std::vector<std::weak_ptr<WebRequest>> requests;
};

FinishedList& Finished() {
  static FinishedList* s_list = new FinishedList();
  return *s_list;
}
}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebRequestOptions options) {
  // The constructor is private, so std::make_shared cannot call it.
  std::shared_ptr<WebRequest> request(new WebRequest());
  request->m_url = std::move(url);
  request->m_options = std::move(options);
  return request;
}

WebRequest::~WebRequest() {
  if (m_transfer) m_transfer->Cancel(WebResult::DataProcessingError, m_url + ": aborted");
}

void WebRequest::Send() {
  // The transfer pointer doubles as the "sent" flag; it is never reset.
  if (m_transfer) return;
  m_transfer = std::make_shared<detail::Transfer>(m_url, m_options, detail::Transfer::Mode::Collect, m_maxBodyBytes);
  // The weak reference lets a request that nobody keeps go without its completion.
  std::weak_ptr<WebRequest> self = weak_from_this();
  detail::Transfer::Start(m_transfer, [self] {
    FinishedList& finished = Finished();
    std::lock_guard lock(finished.mutex);
    finished.requests.push_back(self);
  });
}

void WebRequest::SendAndWait() {
  Send();
  // The finish callback queues this request as well; a later DeliverCompletions then finds m_done
  // set and does nothing.
  m_transfer->WaitForFinish();
  Complete();
}

void WebRequest::Abort() {
  if (m_transfer) m_transfer->Cancel(WebResult::DataProcessingError, m_url + ": aborted");
}

long WebRequest::StatusCode() const { return m_transfer ? m_transfer->Read().status : 0; }

float WebRequest::DownloadProgress() const {
  if (m_done) return 1.0f;
  if (!m_transfer) return 0.0f;
  const int64_t expected = m_transfer->ExpectedLength();
  // Covers an unknown length and an empty body, and keeps the division below from dividing by
  // zero.
  if (expected <= 0) return 0.0f;
  return std::clamp(static_cast<float>(m_transfer->Received()) / static_cast<float>(expected), 0.0f, 1.0f);
}

int64_t WebRequest::DownloadedBytes() const { return m_transfer ? m_transfer->Received() : 0; }

void WebRequest::Complete() {
  if (m_done) return;
  detail::Transfer::Snapshot state = m_transfer->Read();
  m_result = state.result;
  m_error = state.result == WebResult::Success ? std::string() : state.error;
  m_body = m_transfer->TakeBody();
  // Set before the handler runs, so the handler sees a done request and a second Complete, even
  // after a throw, does not call it again.
  m_done = true;
  if (m_onComplete) {
    // Moved out so that its captures die after the call; a handler holding its own request would
    // otherwise keep it alive.
    CompletionHandler handler = std::move(m_onComplete);
    handler(*this);
  }
}

void WebRequest::DeliverCompletions() {
  FinishedList& list = Finished();
  std::vector<std::weak_ptr<WebRequest>> finished;
  {
    std::lock_guard lock(list.mutex);
    // Swapping keeps the lock short: handlers run without it, and the web thread can go on
    // queueing.
    finished.swap(list.requests);
  }
  for (size_t i = 0; i < finished.size(); ++i) {
    // The strong reference also keeps the request alive if its handler drops the last other one.
    auto request = finished[i].lock();
    if (!request) continue;
    try {
      request->Complete();
    } catch (...) {
      // The frame loop logs the handler's exception; the rest complete next frame.
      std::lock_guard lock(list.mutex);
      // If entry 2 of 5 throws, entries 3 and 4 go back in front of newer arrivals, so the order
      // holds. The throwing one is already done.
      list.requests.insert(list.requests.begin(), finished.begin() + static_cast<ptrdiff_t>(i) + 1, finished.end());
      throw;
    }
  }
}

}  // namespace engine::net
