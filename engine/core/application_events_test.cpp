/*
 * Checks the order in which application events reach component hooks and registered callbacks, and
 * that Reset ends their delivery. A watcher component and a callback append to one shared list, so
 * their relative order can be compared directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// At file scope because the component's hook has no captures through which to reach a test's
// local.
std::vector<std::string> s_seen;

class PauseWatcher : public Behaviour {
 protected:
  void OnApplicationPause(bool paused) override { s_seen.push_back(paused ? "hook paused" : "hook resumed"); }
};

TEST(ApplicationEventsTest, CallbacksRunAfterTheHooksForEveryEventUntilReset) {
  Engine::Reset();
  s_seen.clear();
  SceneObject::Create("Watcher")->AddComponent<PauseWatcher>();
  // Indexed by the enum's value, so the order here must match ApplicationEvent.
  const char* const names[] = {"focus gained", "focus lost", "paused", "resumed", "quitting"};
  auto id = Engine::AddApplicationCallback([&](ApplicationEvent e) { s_seen.push_back(names[static_cast<int>(e)]); });
  EXPECT_NE(id, 0u);
  // Throws on each event it receives; the full list expected below shows that events keep arriving
  // regardless.
  Engine::AddApplicationCallback([](ApplicationEvent) { throw std::runtime_error("a failing service"); });
  Engine::SetApplicationPause(true);
  Engine::SetApplicationFocus(false);
  Engine::SetApplicationFocus(true);
  Engine::SetApplicationPause(false);
  Engine::Quit();
  Engine::Quit();  // once only
  // Focus changes have no hook entry because PauseWatcher overrides only the pause hook.
  EXPECT_EQ(s_seen, (std::vector<std::string>{"hook paused", "paused", "focus lost", "focus gained", "hook resumed",
                                              "resumed", "quitting"}));
  EXPECT_TRUE(Engine::RemoveApplicationCallback(id));
  EXPECT_FALSE(Engine::RemoveApplicationCallback(id));
  Engine::Reset();
  s_seen.clear();
  Engine::SetApplicationPause(true);
  // The watcher went with the Reset, so its hook records nothing for this pause.
  EXPECT_TRUE(s_seen.empty());
  Engine::Reset();
}

}  // namespace
}  // namespace engine
