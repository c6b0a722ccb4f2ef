#pragma once
// UiHarness: a UI test bench in a few lines. It resets the engine, installs the frame services,
// and builds a root canvas ("Canvas", with a GraphicRaycaster) and an "EventSystem" over a
// screen of the given size. Pointer calls take canvas units (origin at the canvas's bottom
// left, y up), inject real touches or mouse events into the engine's input, and step one
// fixed-dt frame, so events flow through the same routing as on a device. Builders place
// rects by their bottom-left corner in the parent's space. The destructor resets the engine
// and the input. One harness at a time; main thread only.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/platform/outcome.h"
#include "engine/render/image.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace engine::testing {

class UiHarness {
 public:
  struct Options {
    int screenWidth = 1280;
    int screenHeight = 720;
    float scaleFactor = 1;
    double frameSeconds = 1.0 / 60;
  };

  UiHarness();
  explicit UiHarness(const Options& options);
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  ui::Canvas& GetCanvas() const { return *m_canvas; }
  ui::RectTransform& Root() const { return *m_canvas->GetRectTransform(); }
  ui::EventSystem& Events() const { return *m_events; }

  // A rect at `rect` (x, y of its bottom-left corner, width, height) under `parent` (the
  // canvas when null): anchors and pivot at the parent's bottom-left.
  ui::RectTransform& AddRect(const std::string& name, ui::Rect rect, ui::RectTransform* parent = nullptr);
  template <class T>
  T& Add(const std::string& name, ui::Rect rect, ui::RectTransform* parent = nullptr) {
    return *AddRect(name, rect, parent).GetSceneObject()->AddComponent<T>();
  }
  ui::Image& AddImage(const std::string& name, ui::Rect rect, ui::RectTransform* parent = nullptr,
                      Color color = Color::White());
  // An image with a button on it, the image as its target graphic.
  ui::Button& AddButton(const std::string& name, ui::Rect rect, ui::RectTransform* parent = nullptr);
  // A scroll rect that is its own viewport (with a raycast-catching image), and a content child
  // of `contentSize` whose top-left corner sits at the viewport's top left.
  ui::ScrollRect& AddScrollView(const std::string& name, ui::Rect rect, Vector2 contentSize,
                                ui::RectTransform* parent = nullptr);

  // One finger, in canvas units; each call steps one frame.
  void Down(int id, Vector2 point);
  void Move(int id, Vector2 point);
  void Up(int id, Vector2 point);
  void Cancel(int id);
  // Down, then up at the same point (two frames).
  void Tap(Vector2 point, int id = 0);
  // Down at `from`, `steps` evenly spaced moves ending at `to`, then up at `to`.
  void Drag(Vector2 from, Vector2 to, int steps, int id = 0);
  // Two fingers in the same frames.
  void TwoFingerDown(Vector2 first, Vector2 second, int firstId = 0, int secondId = 1);
  void TwoFingerUp(Vector2 first, Vector2 second, int firstId = 0, int secondId = 1);
  // The mouse: moves there, then presses or releases `button`; each steps one frame.
  void MouseDown(Vector2 point, int button = 0);
  void MouseUp(Vector2 point, int button = 0);

  // Typed text and submit, to the input field selected in the event system (the one last
  // clicked); false when none is selected. Each steps one frame.
  bool Type(std::string_view utf8);
  bool Submit();

  void Step(int frames = 1);

  // The frame as the screen shows it (cameras, then overlay canvases), and as a PNG file.
  render::Image Render();
  [[nodiscard]] Status RenderToPng(const std::filesystem::path& path);
  // The overlay pass's draw list in its stable text form.
  std::string DrawListDump();

  // The rect's world corners in canvas units (for an overlay canvas; any scale factor).
  ui::Rect CanvasRect(const ui::RectTransform& rect) const;
  // Names of the active direct children, in sibling order.
  static std::vector<std::string> ActiveChildren(const Transform& parent);
  static Vector2 NormalizedPosition(const ui::ScrollRect& scroll) { return scroll.NormalizedPosition(); }
  // A graphic's material property; 0 when it has no material or no such property.
  static float MaterialFloat(const ui::Graphic& graphic, const std::string& name);
  static Vector4 MaterialVector(const ui::Graphic& graphic, const std::string& name);
  // The path of the object a tap at `point` would click (or else press), "" for none.
  std::string WhatTapReaches(Vector2 point);
  // Canvas units to UI screen pixels, and to input pixels (origin top-left, y down).
  Vector2 ToScreen(Vector2 canvasPoint) const;
  Vector2 ToInput(Vector2 canvasPoint) const;

 private:
  Options m_options;
  ui::Canvas* m_canvas = nullptr;
  ui::EventSystem* m_events = nullptr;
};

}  // namespace engine::testing
