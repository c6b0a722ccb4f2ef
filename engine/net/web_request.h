#pragma once
// A request whose whole body is kept, for small documents (an update list, an assembly). URLs
// are http, https or file (a packaged file reads as status 200). It runs on the engine's web thread; completion reaches the main thread in the frame loop's
// web-request phase (DeliverCompletions, installed by InstallFrameServices), or at once in
// SendAndWait. Every accessor is for the main thread.
//
//   auto request = WebRequest::Get(url);
//   request->Send();
//   ... each frame: request->IsDone(), request->DownloadProgress() ...
//   if (request->Result() != WebResult::Success) log request->Error();

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/net/web_options.h"

namespace engine::net {

namespace detail {
class Transfer;
}

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  using CompletionHandler = std::function<void(WebRequest&)>;

  static std::shared_ptr<WebRequest> Get(std::string url, WebRequestOptions options = {});
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Bodies above this are refused as DataProcessingError. Set before Send.
  void SetMaxBodyBytes(int64_t limit) { m_maxBodyBytes = limit; }
  // Runs on the main thread when the request is done (also after Abort).
  void OnComplete(CompletionHandler handler) { m_onComplete = std::move(handler); }

  // Starts the request; a second call does nothing.
  void Send();
  // Sends (if not yet sent) and blocks the calling thread until the request is done; the
  // completion handler runs before it returns.
  void SendAndWait();
  // Cancels a request in flight; it completes as DataProcessingError "aborted".
  void Abort();

  bool IsDone() const { return m_done; }
  WebResult Result() const { return m_result; }
  // Empty on success; names the URL and the cause.
  const std::string& Error() const { return m_error; }
  long StatusCode() const;
  // Received / Content-Length in [0, 1]; 0 while the length is unknown, 1 when done.
  float DownloadProgress() const;
  int64_t DownloadedBytes() const;
  // The body; complete once IsDone (and kept on failure as far as it came).
  std::string_view Text() const { return m_body; }
  std::span<const uint8_t> Bytes() const {
    return {reinterpret_cast<const uint8_t*>(m_body.data()), m_body.size()};
  }
  const std::string& Url() const { return m_url; }

  // Main thread, once per frame: completes the requests that finished since the last call.
  static void DeliverCompletions();

 private:
  WebRequest() = default;
  void Complete();

  std::string m_url;
  WebRequestOptions m_options;
  int64_t m_maxBodyBytes = int64_t{64} << 20;
  CompletionHandler m_onComplete;
  std::shared_ptr<detail::Transfer> m_transfer;
  bool m_done = false;
  WebResult m_result = WebResult::InProgress;
  std::string m_error;
  std::string m_body;
};

}  // namespace engine::net
