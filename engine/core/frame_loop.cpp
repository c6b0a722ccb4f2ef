// Engine::Step and the rest of the frame: the order of phases is documented in engine.h.

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine::detail {

namespace {
// Slack in seconds for rounding error in summed times. Without it a fixed step that is due exactly
// now could slip to the next frame.
constexpr double TIME_EPSILON = 1e-6;

// to_chars gives the shortest text that reads back as the same double, and it also prints nan and
// inf, which Step rejects and has to name in its message.
std::string FormatSeconds(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}
}  // namespace

// The hook is a template argument, so one loop serves the four per-frame hooks. The try sits
// inside the loop: a behaviour that throws is reported and the ones after it still run.
template <void (Behaviour::*Hook)()>
void World::Dispatch(DispatchPhase phase, const char* name) {
  // Joining happens only at frame start, so the list cannot grow (or move) here; leaving
  // only nulls a slot, which a hook may do to any entry, so each is read afresh.
  Behaviour* const* items = m_lists[phase].data();
  const size_t count = m_lists[phase].size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = items[i];
    if (!b) continue;
    try {
      (b->*Hook)();
    } catch (...) {
      ReportException(std::current_exception(), Describe(*b, name));
    }
  }
}

// The count is taken before the loop, so a callback added to this phase while it runs waits for
// the next occurrence. For FixedStep that can be the next step of the same frame.
void World::RunCallbacks(FramePhase phase) {
  auto& list = m_callbacks[static_cast<int>(phase)];
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Callback& callback = *list[i];  // stable: the list holds pointers
    if (callback.removed) continue;
    try {
      callback.fn();
    } catch (...) {
      ReportException(std::current_exception(), std::string("frame callback in phase ") + FramePhaseName(phase));
    }
  }
}

void World::Step(double dt) {
  if (m_inFrame) throw std::logic_error("Engine::Step called from inside a frame");
  if (!m_mainThreadSet) {
    Log::SetMainThread();  // the thread that steps the first frame is the main thread
    m_mainThreadSet = true;
  } else if (!Log::IsMainThread()) {
    throw std::logic_error("Engine::Step called off the main thread");
  }
  // Checked before the clock is touched, so a rejected dt leaves time and frameCount as they were.
  if (!std::isfinite(dt) || dt < 0) throw std::invalid_argument("Engine::Step: dt must be finite and >= 0, got " + FormatSeconds(dt));
  m_inFrame = true;
  // The destructor runs on normal return and on an exception alike. Otherwise m_inFrame would stay
  // set and later Step calls would be refused.
  struct FrameScope {
    World& world;
    ~FrameScope() {
      world.m_inFrame = false;
      world.FreeGraveyard();
    }
  } frameScope{*this};

  TimeState& t = m_time;
  ++t.frameCount;
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  // The clamp comes before the scale: with a maximum of 0.1 and a timeScale of 2, a dt of 0.5
  // gives a deltaTime of 0.2, while unscaledDeltaTime stays 0.5.
  t.deltaTime = std::min(dt, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
  t.time += t.deltaTime;

  Log::DrainMainThread();
  JoinPending();
  RunCallbacks(FramePhase::FrameStart);

  const double step = t.fixedDeltaTime;
  // The number of steps that fit in the largest allowed delta, at least one. With 0.1 and a step
  // of 0.02 this is 5; the epsilon keeps a quotient such as 5.0000001 from being rounded up to 6.
  const int maxSteps = std::max(1, static_cast<int>(std::ceil(t.maximumDeltaTime / step - TIME_EPSILON)));
  for (int n = 0; t.fixedTime + step <= t.time + TIME_EPSILON; ++n) {
    if (n == maxSteps) {  // too far behind: drop the rest instead of spiralling
      // Skips whole steps only, so fixedTime stays on its grid and less than one step behind. For
      // time 2.0, fixedTime 0.5 and step 0.4 the remainder of 1.5 is 0.3, giving 1.7, which is 0.5
      // plus three steps.
      t.fixedTime = t.time - std::fmod(t.time - t.fixedTime, step);
      break;
    }
    // Advanced before the hooks run, so during a step fixedTime already holds the time of that
    // step.
    t.fixedTime += step;
    t.inFixedStep = true;
    Dispatch<&Behaviour::FixedUpdate>(PHASE_FIXED_UPDATE, "FixedUpdate");
    RunCallbacks(FramePhase::FixedStep);
    t.inFixedStep = false;
  }

  Dispatch<&Behaviour::Update>(PHASE_UPDATE, "Update");
  RunCallbacks(FramePhase::Update);
  m_routines.ResumeWaiting();
  Dispatch<&Behaviour::LateUpdate>(PHASE_LATE_UPDATE, "LateUpdate");
  RunCallbacks(FramePhase::LateUpdate);
  RunCallbacks(FramePhase::WebRequests);

  m_routines.ResumeEndOfFrame();
  RunCallbacks(FramePhase::EndOfFrame);
  // Comes before the GUI phases, so OnGUI is not sent to objects whose destruction was pending. A
  // Destroy requested from OnGUI or later waits for this point in the next frame.
  ProcessDestroys();

  RunCallbacks(FramePhase::GuiBegin);
  Dispatch<&Behaviour::OnGUI>(PHASE_GUI, "OnGUI");
  RunCallbacks(FramePhase::GuiEnd);
  RunCallbacks(FramePhase::Render);
  RunCallbacks(FramePhase::FrameEnd);

  // Null slots and removed callbacks are dropped only here, after the last phase, when no Dispatch
  // or RunCallbacks loop is still indexing the lists.
  CompactLists();
  if (m_callbacksRemoved) {
    for (auto& list : m_callbacks) std::erase_if(list, [](const auto& c) { return c->removed; });
    m_callbacksRemoved = false;
  }
}

// Frame and application callbacks draw ids from the same counter, which Reset leaves alone. An id
// kept from before a reset therefore matches no later callback.
Engine::CallbackId World::AddCallback(FramePhase phase, std::function<void()> callback) {
  if (!callback) throw std::invalid_argument(std::string("AddFrameCallback: empty callback for phase ") + FramePhaseName(phase));
  const Engine::CallbackId id = m_nextCallbackId++;
  m_callbacks[static_cast<int>(phase)].push_back(std::make_unique<Callback>(Callback{id, std::move(callback)}));
  return id;
}

bool World::HasCallback(Engine::CallbackId id) const {
  for (const auto& list : m_callbacks)
    for (const auto& callback : list)
      if (callback->id == id && !callback->removed) return true;
  return false;
}

// During a frame the entry is only flagged, because erasing it could destroy the function that is
// running and shift entries under RunCallbacks. A second removal of a flagged id returns false.
bool World::RemoveCallback(Engine::CallbackId id) {
  for (auto& list : m_callbacks) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->id != id || list[i]->removed) continue;
      if (m_inFrame) {
        list[i]->removed = true;  // a callback may be running; erased at the end of the frame
        m_callbacksRemoved = true;
      } else {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return true;
    }
  }
  return false;
}

// Collects handles first and visits afterwards, because a hook may create or destroy objects.
// Behaviours destroyed by an earlier visit are skipped, and ones added meanwhile are not visited.
void World::ForEachLiveBehaviour(const std::function<void(Behaviour&)>& visit) {
  std::vector<Ref<Behaviour>> behaviours;
  ForEachObject([&](SceneObject& o) {
    for (Behaviour* b : o.GetComponents<Behaviour>()) behaviours.emplace_back(b);
  }, true);
  for (const Ref<Behaviour>& ref : behaviours)
    if (Behaviour* b = ref.Get(); b && !b->m_destroyPending) visit(*b);
}

Engine::CallbackId World::AddApplicationCallback(std::function<void(ApplicationEvent)> callback) {
  if (!callback) throw std::invalid_argument("AddApplicationCallback: empty callback");
  const Engine::CallbackId id = m_nextCallbackId++;
  m_applicationCallbacks.emplace_back(id, std::move(callback));
  return id;
}

bool World::RemoveApplicationCallback(Engine::CallbackId id) {
  return std::erase_if(m_applicationCallbacks, [&](const auto& entry) { return entry.first == id; }) > 0;
}

// Because the loop walks a copy, a callback removed by an earlier one still receives the current
// event, and a newly added one waits for the next.
void World::NotifyApplication(ApplicationEvent event) {
  // A copy: a callback may remove itself or add another.
  const auto callbacks = m_applicationCallbacks;
  for (const auto& [id, callback] : callbacks) {
    try {
      callback(event);
    } catch (...) {
      ReportException(std::current_exception(), "application event callback");
    }
  }
}

void World::SendFocus(bool hasFocus) {
  // Stored before the hooks run, so they already read the new state. m_enabledState is tested at
  // each visit, so a behaviour disabled by an earlier hook is left out.
  m_hasFocus = hasFocus;
  ForEachLiveBehaviour([&](Behaviour& b) {
    if (b.m_enabledState) CallHook(b, "OnApplicationFocus", [&] { b.OnApplicationFocus(hasFocus); });
  });
  NotifyApplication(hasFocus ? ApplicationEvent::FocusGained : ApplicationEvent::FocusLost);
}

void World::SendPause(bool paused) {
  m_paused = paused;
  ForEachLiveBehaviour([&](Behaviour& b) {
    if (b.m_enabledState) CallHook(b, "OnApplicationPause", [&] { b.OnApplicationPause(paused); });
  });
  NotifyApplication(paused ? ApplicationEvent::Paused : ApplicationEvent::Resumed);
}

void World::Quit() {
  if (m_quitting) return;
  // Set before the hooks, so a hook that calls Quit again returns at once instead of starting a
  // second round.
  m_quitting = true;
  ForEachLiveBehaviour([&](Behaviour& b) { CallHook(b, "OnApplicationQuit", [&] { b.OnApplicationQuit(); }); });
  NotifyApplication(ApplicationEvent::Quitting);
}

void World::Reset() {
  if (m_inFrame || m_busy > 0) throw std::logic_error("Engine::Reset called from inside a frame or a hook");
  Log::SetMainThread();
  m_mainThreadSet = true;
  m_deferDepth = 0;
  m_deferred.clear();
  // Destroying the roots runs OnDisable and OnDestroy, so it comes before the queues and lists are
  // cleared: whatever those hooks schedule or add is wiped too. The loop relies on
  // DestroyImmediate taking the root out of m_roots.
  for (Scene* scene : {&m_activeScene, &m_persistentScene}) {
    while (!scene->m_roots.empty()) DestroyImmediate(scene->m_roots.front()->GetSceneObject());
  }
  m_routines.Clear();
  m_pendingDestroys.clear();
  m_timedDestroys.clear();
  m_pendingJoin.clear();
  for (int phase = 0; phase < Behaviour::PHASE_COUNT; ++phase) {
    m_lists[phase].clear();
    m_holes[phase] = 0;
  }
  for (auto& list : m_callbacks) list.clear();
  m_callbacksRemoved = false;
  m_applicationCallbacks.clear();
  m_sceneBuilders.clear();
  m_activeScene.m_name = "Main";
  m_activeScene.m_handle = m_nextSceneHandle++;
  // The clock function is carried over the fresh TimeState, so a replaced clock survives the
  // reset, and realtimeStart is taken from it anew.
  auto clock = std::move(m_time.realtimeClock);
  m_time = TimeState{};
  m_time.realtimeClock = std::move(clock);
  m_time.realtimeStart = m_time.realtimeClock();
  m_hasFocus = true;
  m_paused = false;
  m_quitting = false;
  FreeGraveyard();
}

}  // namespace engine::detail
