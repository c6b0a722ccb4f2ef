#pragma once
// The script host with the sample script, on a clean engine, with every main-thread log line
// captured.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "framework/core/app_const.h"
#include "engine/script/runtime.h"
#include "framework/scripthost/hot_fix_mgr.h"

inline std::vector<uint8_t> Bytes(const std::string& path) {
  auto text = engine::ReadWholeFile(path);
  if (!text) throw std::runtime_error(text.Error());
  return {text->begin(), text->end()};
}

struct Line {
  std::string text;
  engine::LogType type;
};

class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    AttachHost();
  }
  // The host and the log capture on the engine as it is (a test that built its scene first).
  void AttachHost() {
    AppConst::DebugMode = false;
    m_subscription = engine::Log::SubscribeMainThread(
        [this](const std::string& text, const std::string&, engine::LogType type) { m_lines.push_back({text, type}); });
    m_host = HotFixMgr::Instance();
  }
  void TearDown() override { engine::Log::Unsubscribe(m_subscription); }

  void LoadSample(const std::string& path = HOTFIX_SAMPLE_DLL) {
    m_host->LoadHotFixAssembly(Bytes(path), Bytes(path + ".mdb"));
    ASSERT_TRUE(m_host->HasScript());
  }

  // One frame, then a full collection: anything native code held by raw pointer would be
  // moved or freed by the next frame.
  static void Frame() {
    engine::Engine::Step(0.02);
    engine::script::CollectGarbage();
  }

  // Frames until the script reports its Init done; fails after 100.
  void StartGame() {
    m_host->EnterHotGameAsync([this] { ++m_completions; });
    for (int i = 0; i < 100 && !m_host->_isGameStart; ++i) Frame();
    ASSERT_TRUE(m_host->_isGameStart);
  }

  int Count(std::string_view needle) const {
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [&](const Line& l) { return l.text.find(needle) != std::string::npos; }));
  }
  const Line* Find(std::string_view needle) const {
    for (const Line& l : m_lines) {
      if (l.text.find(needle) != std::string::npos) return &l;
    }
    return nullptr;
  }
  int IndexOf(std::string_view needle) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
      if (m_lines[i].text.find(needle) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  engine::script::CallResult CallScript(std::string_view type, std::string_view method, std::vector<engine::script::Value> args = {}) {
    return m_host->appdomain->InvokeStatic(type, method, args);
  }

  HotFixMgr* m_host = nullptr;
  std::vector<Line> m_lines;
  engine::Log::SubscriptionId m_subscription = 0;
  int m_completions = 0;
};
