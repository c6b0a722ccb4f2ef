/*
 * Gives the engine loop and the clock their public static interface. Engine's methods forward to
 * the single World, which does the work, while Time reads and writes the TimeState held by that
 * World. The time setters check their argument before storing it, so a rejected value leaves the
 * old one in place.
 */
#include "engine/core/engine.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {
detail::World& W() { return detail::World::Get(); }
detail::TimeState& T() { return detail::World::Get().Time(); }

void RequirePositive(float value, const char* what) {
  // Written as a negated comparison so that NaN, for which each ordered comparison is false, is
  // rejected as well; isfinite catches infinity.
  if (!(value > 0) || !std::isfinite(value)) throw std::invalid_argument(std::string(what) + " must be a finite number > 0");
}
}  // namespace

const char* FramePhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::FrameStart: return "FrameStart";
    case FramePhase::FixedStep: return "FixedStep";
    case FramePhase::Update: return "Update";
    case FramePhase::LateUpdate: return "LateUpdate";
    case FramePhase::WebRequests: return "WebRequests";
    case FramePhase::EndOfFrame: return "EndOfFrame";
    case FramePhase::GuiBegin: return "GuiBegin";
    case FramePhase::GuiEnd: return "GuiEnd";
    case FramePhase::Render: return "Render";
    case FramePhase::FrameEnd: return "FrameEnd";
  }
  // Reached only by a value outside the enumerators. With no default case above, compilers can
  // warn when a new phase lacks a name.
  return "?";
}

void Engine::Step(double dt) { W().Step(dt); }
bool Engine::InFrame() { return W().InFrame(); }
Engine::CallbackId Engine::AddFrameCallback(FramePhase phase, std::function<void()> callback) {
  return W().AddCallback(phase, std::move(callback));
}
bool Engine::RemoveFrameCallback(CallbackId id) { return W().RemoveCallback(id); }
bool Engine::HasFrameCallback(CallbackId id) { return W().HasCallback(id); }
Engine::CallbackId Engine::AddApplicationCallback(std::function<void(ApplicationEvent)> callback) {
  return W().AddApplicationCallback(std::move(callback));
}
bool Engine::RemoveApplicationCallback(CallbackId id) { return W().RemoveApplicationCallback(id); }
void Engine::SetApplicationFocus(bool hasFocus) { W().SendFocus(hasFocus); }
void Engine::SetApplicationPause(bool paused) { W().SendPause(paused); }
bool Engine::HasFocus() { return W().HasFocus(); }
bool Engine::IsPaused() { return W().IsPaused(); }
void Engine::Quit() { W().Quit(); }
bool Engine::IsQuitting() { return W().IsQuitting(); }
void Engine::Reset() { W().Reset(); }

float Time::deltaTime() { return static_cast<float>(T().inFixedStep ? T().fixedDeltaTime : T().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
// A float loses resolution as the run goes on: from 131072 s its steps are 1/64 s, about a whole
// frame at 60 per second. Long runs should use timeAsDouble.
float Time::time() { return static_cast<float>(timeAsDouble()); }
// Switches to the fixed clock under the same condition as deltaTime, so the two agree within a
// fixed step.
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
double Time::unscaledTimeAsDouble() { return T().unscaledTime; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
// Subtracts in double and narrows afterwards, so a clock with a large origin does not cost
// precision.
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeClock() - T().realtimeStart); }
int64_t Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

void Time::SetTimeScale(float scale) {
  // Zero is accepted here, unlike for the two step lengths below, and NaN fails the negated
  // comparison.
  if (!(scale >= 0) || !std::isfinite(scale)) throw std::invalid_argument("Time::SetTimeScale: scale must be a finite number >= 0");
  T().timeScale = scale;
}
void Time::SetFixedDeltaTime(float seconds) {
  RequirePositive(seconds, "Time::SetFixedDeltaTime: seconds");
  T().fixedDeltaTime = seconds;
}
void Time::SetMaximumDeltaTime(float seconds) {
  RequirePositive(seconds, "Time::SetMaximumDeltaTime: seconds");
  T().maximumDeltaTime = seconds;
}
void Time::SetRealtimeClock(std::function<double()> clock) {
  // An empty function restores the steady clock, so the stored clock can always be called.
  T().realtimeClock = clock ? std::move(clock) : detail::SteadySeconds;
  // The origin must come from the new clock, as two clocks need not share a zero. If it reads 500
  // now and 502 later, realtimeSinceStartup gives 2.
  T().realtimeStart = T().realtimeClock();
}

}  // namespace engine
