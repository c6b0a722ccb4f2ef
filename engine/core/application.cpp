/*
 * Holds process-wide application settings and decides whether a quit request goes through. The
 * setters only store values for others to read back. Quit asks the registered queries in the order
 * they were added and calls Engine::Quit when none refuses. All of it lives in one state object
 * reached through State.
 */
#include "engine/core/application.h"

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace engine {
namespace {

struct QuitQuery {
  Application::QuitQueryId id;
  std::function<bool()> query;
};

struct ApplicationState {
  int targetFrameRate = -1;
  int sleepTimeout = 0;
  bool runInBackground = false;
  std::vector<QuitQuery> quitQueries;
  Application::QuitQueryId nextId = 1;
  std::string lastOpenedURL;
};

ApplicationState& State() {
  // Built on first use and never deleted, so it stays usable from static destructors that run at
  // exit.
  static ApplicationState* state = new ApplicationState();
  return *state;
}

}  // namespace

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }
int Application::sleepTimeout() { return State().sleepTimeout; }
void Application::SetSleepTimeout(int seconds) { State().sleepTimeout = seconds; }
bool Application::runInBackground() { return State().runInBackground; }
void Application::SetRunInBackground(bool run) { State().runInBackground = run; }

Application::QuitQueryId Application::AddWantsToQuit(std::function<bool()> query) {
  ApplicationState& state = State();
  // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
  // query.
  QuitQueryId id = state.nextId++;
  state.quitQueries.push_back({id, std::move(query)});
  return id;
}

bool Application::RemoveWantsToQuit(QuitQueryId id) {
  auto& queries = State().quitQueries;
  for (auto it = queries.begin(); it != queries.end(); ++it) {
    if (it->id == id) {
      queries.erase(it);
      return true;
    }
  }
  return false;
}

bool Application::Quit() {
  // A copy, so a query may remove itself.
  std::vector<QuitQuery> queries = State().quitQueries;
  // The first false ends the loop, so queries added after it are not asked. With no queries the
  // quit goes ahead.
  for (const auto& q : queries)
    if (!q.query()) return false;
  Engine::Quit();
  return true;
}

void Application::OpenURL(const std::string& url) {
  State().lastOpenedURL = url;
  Log::Info("open url: " + url);
}

const std::string& Application::lastOpenedURL() { return State().lastOpenedURL; }

}  // namespace engine
