/*
 * Forwards each GUI call to whatever GUIContext::Current() returns at that moment, so a hook needs
 * no context of its own and the class keeps no state. Because the context is looked up per call,
 * the calls of one frame must run under the same GUIContext::Scope, or a Begin and its End reach
 * different contexts.
 */
#pragma once
// Static access to the current GUI context, for GUI hooks: GUI::BeginArea(...), GUI::Button(...).
// The frame loop calls GUI::BeginFrame() before the hooks and GUI::EndFrame() after them.

#include "engine/imgui/gui_context.h"

namespace engine {

class GUI {
 public:
  static void BeginFrame() { GUIContext::Current().BeginFrame(); }
  static void EndFrame() { GUIContext::Current().EndFrame(); }
  static GUISkin& Skin() { return GUIContext::Current().Skin(); }

  static void BeginArea(const Rect& rect) { GUIContext::Current().BeginArea(rect); }
  static void EndArea() { GUIContext::Current().EndArea(); }
  // The caller keeps the position: pass the returned value back in the next frame, or dragging and
  // the wheel have no lasting effect.
  static Vector2 BeginScrollView(Vector2 position, const LayoutOptions& options = {}) {
    return GUIContext::Current().BeginScrollView(position, options);
  }
  static Vector2 BeginScrollView(const Rect& rect, Vector2 position) {
    return GUIContext::Current().BeginScrollView(rect, position);
  }
  static void EndScrollView() { GUIContext::Current().EndScrollView(); }

  static void Box(const Rect& rect, std::string_view text) { GUIContext::Current().Box(rect, text); }
  static void Box(std::string_view text, const LayoutOptions& options = {}) { GUIContext::Current().Box(text, options); }
  static void Label(std::string_view text, const LayoutOptions& options = {}) {
    GUIContext::Current().Label(text, options);
  }
  static void Label(std::string_view text, const GUIStyle& style, const LayoutOptions& options = {}) {
    GUIContext::Current().Label(text, style, options);
  }
  // True only in the frame the pointer is released over the button it pressed, not while it is
  // held.
  static bool Button(std::string_view text, const LayoutOptions& options = {}) {
    return GUIContext::Current().Button(text, options);
  }
  static bool Button(std::string_view text, const GUIStyle& style, const LayoutOptions& options = {}) {
    return GUIContext::Current().Button(text, style, options);
  }
};

}  // namespace engine
