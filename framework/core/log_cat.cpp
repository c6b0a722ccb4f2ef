/*
 * Collects log messages in a bounded text buffer and draws it over the game. Start subscribes to
 * the engine log, whose deliveries append from any thread; Update toggles visibility on the touch
 * gesture, and OnGUI draws the text with a button that empties it. The buffer is shared between
 * threads and is reached only under its lock.
 */
#include "framework/core/log_cat.h"

#include "framework/core/text_tail.h"

#include "engine/core/scene_object.h"
#include "engine/imgui/gui.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"

void LogCat::Init() { engine::SceneObject::Create("LogCat")->AddComponent<LogCat>(); }

void LogCat::SetOpenLogCat(bool b) {
  openLogCat = b;
  if (!b) m_showLog = false;
}

std::string LogCat::LogText() const {
  std::lock_guard lock(m_collected->lock);
  return m_collected->m_logStr;
}

void LogCat::logCallBack(const std::string& text, const std::string&, engine::LogType) { m_collected->Append(text); }

void LogCat::Collected::Append(const std::string& text) {
  std::lock_guard guard(lock);
  m_logStr += text;
  m_logStr += '\n';
  // Trimmed under the same lock as the append, so a reader never sees the text over its bound.
  m_logStr.erase(0, TailStart(m_logStr, MAX_LOG_BYTES));
}

void LogCat::Start() {
  m_subscription = engine::Log::SubscribeAnyThread(
      [collected = m_collected](const std::string& text, const std::string&, engine::LogType) { collected->Append(text); });
  // Covers the top nine tenths of the screen: at a height of 720 the console is 648 high.
  m_scrollViewRect = {0, 0, static_cast<float>(engine::Screen::Width()), engine::Screen::Height() * 0.9f};
  m_lblStyle = engine::GUIStyle();
  m_lblStyle.textColor = {1, 1, 1, 1};
  m_lblStyle.wordWrap = true;
  m_lblStyle.fontSize = 25;
}

void LogCat::Update() {
  // The press and exactly four touches must be seen in the same frame; three or five do nothing.
  if (openLogCat && engine::Input::GetMouseButtonDown(0) && engine::Input::TouchCount() == 4) m_showLog = !m_showLog;
}

void LogCat::OnGUI() {
  if (!m_showLog) return;
  // Drawn from a copy, so a message logged while drawing (on any thread) never waits on us.
  std::string text = LogText();
  engine::GUI::BeginArea(m_scrollViewRect);
  engine::GUI::Box(engine::Rect{0, 0, m_scrollViewRect.width, m_scrollViewRect.height}, "");
  engine::GUI::EndArea();
  // The same area is opened again so that the text lies over the background box.
  engine::GUI::BeginArea(m_scrollViewRect);
  m_scrollViewPos = engine::GUI::BeginScrollView(m_scrollViewPos);
  engine::GUI::Label(text, m_lblStyle);
  engine::GUI::EndScrollView();
  if (engine::GUI::Button("clear", engine::LayoutOptions::Height(80))) {
    std::lock_guard lock(m_collected->lock);
    // The label above used the copy, so the text disappears from the next OnGUI pass.
    m_collected->m_logStr.clear();
  }
  engine::GUI::EndArea();
}

void LogCat::OnDestroy() {
  // Zero means Start never subscribed, so there is nothing to undo.
  if (m_subscription != 0) engine::Log::Unsubscribe(m_subscription);
  m_subscription = 0;
}
