#pragma once
// Animation: plays a clip's event list on its scene object. Each frame it advances by the
// frame's game time and, for every event it passes (an event at time t fires in the frame that
// moves the clip from before t to t or later; one at 0 fires in the first frame), calls the
// event's method by name on each component of its object that has it: with the event's text
// when the method takes one string, without arguments when it takes none. A looping clip wraps
// at `length` (an event at `length` itself never fires); another fires its events up to and at
// `length`, then stops. Main thread only.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class SceneObject;

struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string functionName;
  std::string stringParameter;
};

class Animation : public Behaviour {
 public:
  std::vector<AnimationEvent> events;
  float length = 1;  // seconds; events past it never fire
  bool loop = false;
  bool playAutomatically = true;

  // From the start of the clip.
  void Play();
  void Stop() { m_playing = false; }
  bool isPlaying() const { return m_playing; }
  float time() const { return m_time; }

  // Sends `event` to `object` now, as the clip does when it passes the event; returns how many
  // components received it. With none, logs an error naming the method and the object.
  // Exceptions from a receiver propagate.
  static int FireEvent(SceneObject& object, const AnimationEvent& event);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  // Events between from and to, each end included as asked.
  void FireBetween(float from, float to, bool fromInclusive, bool toInclusive);

  bool m_playing = false;
  bool m_started = false;  // the first frame after Play includes events at the start time
  float m_time = 0;
};

const TypeInfo& Reflect(TypeTag<AnimationEvent>);
const TypeInfo& Reflect(TypeTag<Animation>);

}  // namespace engine
