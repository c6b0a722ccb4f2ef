#include <spawn.h>
#include <sys/wait.h>

#include "framework/core/game_logger.h"
#include "framework/hotupdate/update_transport.h"

extern char** environ;

namespace {

class UnavailableTransport : public UpdateTransport {
 public:
  FetchedText FetchText(const std::string& url, int) override {
    return {kConnectionError, 0, "no web transport in this build: " + url, {}};
  }
  OpenedStream OpenStream(const std::string& url, std::optional<int64_t>, int) override {
    return {kConnectionError, 0, "no web transport in this build: " + url, false, nullptr};
  }
};

}  // namespace

std::shared_ptr<UpdateTransport> DefaultUpdateTransport() {
  static auto* s_transport = new std::shared_ptr<UpdateTransport>(std::make_shared<UnavailableTransport>());
  return *s_transport;
}

void InstallCertificateCheck() {}

void OpenUrlWithSystem(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    GameLogger::LogError("cannot open " + url + ": xdg-open is not available");
  }
}
