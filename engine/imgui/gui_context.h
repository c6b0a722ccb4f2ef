#pragma once
// Immediate-mode GUI: code calls the element functions every frame from its GUI hook, and
// the context lays them out, draws them into a draw list and reports interaction.
//
// Layout is resolved once per frame, in EndFrame, so an element stacked early can depend on
// ones called after it (a scroll view takes the height the button below it leaves). Input is
// matched against where elements were drawn in the previous frame, which is what the user
// saw when touching; an element drawn for the first time reacts from its next frame on.
//
// Sections: frame, containers (area, scroll view), elements (box, label, button), results.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/imgui/draw_list.h"
#include "engine/imgui/gui_style.h"
#include "engine/imgui/rect.h"
#include "engine/imgui/text_layout.h"
#include "engine/input/input.h"

namespace engine {

enum class GUIElementKind { Area, Box, Label, Button, ScrollView };

// Where one element ended up in a frame (tests and tools read these).
struct GUIElement {
  GUIElementKind kind = GUIElementKind::Box;
  uint64_t id = 0;  // stable across frames while the calls keep their order
  Rect rect;        // screen pixels; for a scroll view the visible view
  Rect clip;        // the part of the screen the element may draw in
  std::string text;
  Vector2 scrollPosition;  // scroll view: the position drawn (clamped)
  Vector2 contentSize;     // scroll view: size of what it holds
};

class GUIContext {
 public:
  static constexpr float WHEEL_STEP = 40;      // pixels per wheel notch
  static constexpr float DRAG_THRESHOLD = 10;  // a drag this long cancels a button press
  static constexpr float SCROLLBAR_WIDTH = 6;

  // `input` and `measurer` must outlive the context. Null measurer: DefaultTextMeasurer().
  explicit GUIContext(InputSystem& input, const TextMeasurer* measurer = nullptr);

  // The process-wide context (default input, default measurer), or the one a Scope set.
  static GUIContext& Current();
  // Makes a context current for the scope (tests, a second screen).
  class Scope {
   public:
    explicit Scope(GUIContext& context);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    GUIContext* m_previous;
  };

  GUISkin& Skin() { return m_skin; }
  void SetTextMeasurer(const TextMeasurer* measurer);

  // --- frame. Call around the GUI hooks, after Input's BeginFrame. EndFrame closes any
  // container a hook left open (for instance by throwing), then lays out and draws.
  void BeginFrame();
  void EndFrame();
  bool InFrame() const { return m_inFrame; }

  // --- containers. Explicit rects are relative to the enclosing container's origin. Inside a
  // container, layout elements stack top to bottom and fill its width. End calls must match
  // (std::logic_error otherwise).
  void BeginArea(const Rect& rect);
  void EndArea();
  // Returns the scroll position after this frame's drag and wheel, clamped to the content;
  // store it and pass it back next frame. Drag with the primary pointer or wheel over it.
  Vector2 BeginScrollView(Vector2 scrollPosition, const LayoutOptions& options = {});
  Vector2 BeginScrollView(const Rect& rect, Vector2 scrollPosition);
  void EndScrollView();

  // --- elements.
  void Box(const Rect& rect, std::string_view text);
  void Box(std::string_view text, const LayoutOptions& options = {});
  void Label(std::string_view text, const LayoutOptions& options = {});
  void Label(std::string_view text, const GUIStyle& style, const LayoutOptions& options = {});
  // True in the frame the primary pointer goes up over the button after having gone down
  // over it (and not dragged a scroll view in between).
  bool Button(std::string_view text, const LayoutOptions& options = {});
  bool Button(std::string_view text, const GUIStyle& style, const LayoutOptions& options = {});

  // --- results of the last finished frame.
  const DrawList& GetDrawList() const { return m_drawList; }
  const std::vector<GUIElement>& Elements() const { return m_elements; }

 private:
  struct Node {
    GUIElement element;
    GUIStyle style;
    LayoutOptions options;
    bool explicitRect = false;
    Rect localRect;  // explicit rect, relative to the parent's origin
    std::vector<int> children;
    TextLayout textLayout;
    float textLayoutWidth = 0;  // the width textLayout was wrapped at
    bool measured = false;
    bool active = false;  // button held down
  };

  int AddNode(GUIElementKind kind, std::string_view text, const GUIStyle& style);
  void Open(int node);
  void Close(GUIElementKind kind, const char* call);
  void RequireFrame(const char* call) const;
  const GUIElement* Previous(uint64_t id) const;
  Vector2 ScrollInput(uint64_t id, Vector2 position) const;

  void Resolve(int node, const Rect& clip);
  float LayoutChildren(Node& parent, const Rect& container, bool boundedHeight, float* contentWidth);
  float MeasureHeight(Node& node, float width);
  void LayoutNodeText(Node& node, float width);
  void EmitElement(Node& node, const Rect& clip);
  void EmitText(Node& node, const Rect& clip);

  InputSystem& m_input;
  const TextMeasurer* m_measurer;
  GUISkin m_skin;

  bool m_inFrame = false;
  std::vector<Node> m_nodes;  // node 0 is the screen
  std::vector<int> m_stack;   // open containers

  // Last frame's results, also what this frame's input is matched against.
  DrawList m_drawList;
  std::vector<GUIElement> m_elements;
  std::unordered_map<uint64_t, size_t> m_elementIndex;

  // Text layouts of last frame's elements, so that an unchanged or appended-to text (the
  // console's log) is not wrapped again from its start every frame.
  struct TextCache {
    int fontSize = 0;
    bool wordWrap = false;
    float width = 0;
    TextLayout layout;
  };
  std::unordered_map<uint64_t, TextCache> m_textCache;

  // Pointer state of this frame.
  Vector2 m_pointer;
  Vector2 m_lastPointer;
  Vector2 m_pointerDelta;
  Vector2 m_wheel;
  bool m_pointerDown = false;
  bool m_pointerUp = false;
  bool m_pointerHeld = false;
  uint64_t m_hotButton = 0;  // topmost button under the pointer, by last frame's layout
  uint64_t m_hotScroll = 0;  // innermost scroll view under the pointer
  uint64_t m_activeButton = 0;
  uint64_t m_dragScroll = 0;
  float m_dragDistance = 0;
};

}  // namespace engine
