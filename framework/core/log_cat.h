#pragma once
// The on-screen log console of test builds: collects every log message, from every thread,
// and shows them over the game when the tester touches the screen with four fingers.

#include <memory>
#include <mutex>
#include <string>

#include "engine/imgui/gui_style.h"
#include "engine/imgui/rect.h"
#include "engine/log/log.h"
#include "framework/core/scene_singleton.h"

class LogCat : public SceneSingleton<LogCat> {
 public:
  // The console keeps at most this much text, cut at a line start.
  static constexpr size_t MAX_LOG_BYTES = 64 * 1024;

  // Creates the scene object "LogCat" with the console on it.
  static void Init();

  // false forbids the gesture and hides the console; true allows it but does not show it.
  void SetOpenLogCat(bool b);

  bool openLogCat = true;

  bool IsShown() const { return m_showLog; }
  // A copy of the collected text.
  std::string LogText() const;
  // The message collector; any thread.
  void logCallBack(const std::string& text, const std::string& stackTrace, engine::LogType type);

 protected:
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

 private:
  // Shared with the log subscription, so a delivery still running on another thread when the
  // console is destroyed appends to live memory.
  struct Collected {
    std::mutex lock;
    std::string m_logStr;
    void Append(const std::string& text);
  };

  bool m_showLog = false;
  std::shared_ptr<Collected> m_collected = std::make_shared<Collected>();
  engine::Rect m_scrollViewRect;
  engine::GUIStyle m_lblStyle;
  engine::Vector2 m_scrollViewPos;
  engine::Log::SubscriptionId m_subscription = 0;
};
