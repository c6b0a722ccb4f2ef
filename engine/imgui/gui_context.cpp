/*
 * Runs an immediate-mode GUI in two halves. Between BeginFrame and EndFrame, calls only append
 * nodes to a tree, with the open containers on a stack; EndFrame then lays the tree out from the
 * root, fills the draw list and keeps the finished elements. Input is therefore tested against the
 * rects of the frame before, matched to this frame's calls by an id made from the call path.
 * Pressed button, dragged view and laid-out text carry over between frames under the same ids.
 */
#include "engine/imgui/gui_context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/input/screen.h"

namespace engine {

namespace {
// Not owned; null means Current falls back to the default context.
GUIContext* s_current = nullptr;

// The same path of calls gives the same id in the next frame, which is how presses, scrolling and
// cached text find their element again. Adding or dropping a sibling earlier in the container
// changes the ids of those after it.
uint64_t ChildId(uint64_t parent, size_t index, GUIElementKind kind) {
  // splitmix64 over the path: ids depend only on the order of calls, not on memory.
  uint64_t z = parent ^ (0x9E3779B97F4A7C15ull * (index + 1)) ^ (static_cast<uint64_t>(kind) << 56);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

bool IsContainer(GUIElementKind kind) {
  return kind == GUIElementKind::Area || kind == GUIElementKind::ScrollView;
}

const char* KindName(GUIElementKind kind) {
  switch (kind) {
    case GUIElementKind::Area: return "area";
    case GUIElementKind::ScrollView: return "scroll view";
    default: return "element";
  }
}

// The clip counts as well as the rect, so a button scrolled out of its view can't be hit where it
// would have been.
bool Visible(const GUIElement& e, Vector2 p) { return e.rect.Contains(p) && e.clip.Contains(p); }
}  // namespace

GUIContext::GUIContext(InputSystem& input, const TextMeasurer* measurer)
    : m_input(input), m_measurer(measurer ? measurer : &DefaultTextMeasurer()), m_skin(GUISkin::Default()) {}

GUIContext& GUIContext::Current() {
  if (s_current != nullptr) return *s_current;
  static GUIContext* s_default = new GUIContext(Input::Default());  // never destroyed, as Input
  return *s_default;
}

// Scopes nest: each one puts back the context it found, so they have to end in reverse order of
// their creation.
GUIContext::Scope::Scope(GUIContext& context) : m_previous(s_current) { s_current = &context; }
GUIContext::Scope::~Scope() { s_current = m_previous; }

void GUIContext::SetTextMeasurer(const TextMeasurer* measurer) {
  m_measurer = measurer ? measurer : &DefaultTextMeasurer();
}

// ---------------------------------------------------------------- frame

void GUIContext::BeginFrame() {
  if (m_inFrame) throw std::logic_error("GUI BeginFrame called twice without EndFrame");
  m_inFrame = true;
  m_nodes.clear();
  m_stack.clear();
  Node& screen = m_nodes.emplace_back();
  screen.element.kind = GUIElementKind::Area;
  screen.element.rect = {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  screen.element.clip = screen.element.rect;
  // Node 0 is the screen and stays at the bottom of the stack, so a call made outside any area
  // still has a parent.
  m_stack.push_back(0);

  m_pointer = m_input.MousePosition();
  m_pointerDown = m_input.GetMouseButtonDown(0);
  m_pointerUp = m_input.GetMouseButtonUp(0);
  m_pointerHeld = m_input.GetMouseButton(0);
  m_wheel = m_input.MouseScrollDelta();
  // Zero on the frame of the press: a new touch may land far from the last pointer position, and
  // that jump must not scroll anything.
  m_pointerDelta = m_pointerDown ? Vector2{} : m_pointer - m_lastPointer;
  m_lastPointer = m_pointer;

  // This frame's rects are unknown until EndFrame, so the hit test uses the last frame's elements.
  // Zero stands for no hit; buttons and scroll views are kept apart so that one press can start
  // both a tap and a drag.
  m_hotButton = m_hotScroll = 0;
  for (const GUIElement& e : m_elements) {  // later drawn is on top
    if (!Visible(e, m_pointer)) continue;
    if (e.kind == GUIElementKind::Button) m_hotButton = e.id;
    if (e.kind == GUIElementKind::ScrollView) m_hotScroll = e.id;
  }

  if (m_pointerDown) {
    m_activeButton = m_hotButton;
    m_dragScroll = m_hotScroll;
    m_dragDistance = 0;
  } else if (m_dragScroll != 0 && (m_pointerHeld || m_pointerUp)) {
    // Adds up the path travelled, not the distance from the start, so moving away and back still
    // counts as a drag.
    m_dragDistance += m_pointerDelta.Magnitude();
    if (m_dragDistance > DRAG_THRESHOLD) m_activeButton = 0;  // that was a scroll, not a tap
  }
}

void GUIContext::EndFrame() {
  RequireFrame("EndFrame");
  // Containers left open are closed here without an error; only the screen remains.
  m_stack.resize(1);

  m_drawList.clear();
  // Must come before m_elements is rebuilt below, since text reuse compares each new text with the
  // previous frame's element.
  Resolve(0, m_nodes[0].element.clip);

  // Built afresh, so the layouts of elements that were not measured this frame are dropped.
  std::unordered_map<uint64_t, TextCache> textCache;
  for (size_t i = 1; i < m_nodes.size(); ++i) {
    Node& n = m_nodes[i];
    if (!n.measured) continue;
    textCache[n.element.id] = {n.style.EffectiveFontSize(), n.style.wordWrap, n.textLayoutWidth,
                               std::move(n.textLayout)};
  }
  m_textCache = std::move(textCache);

  m_elements.clear();
  m_elementIndex.clear();
  for (size_t i = 1; i < m_nodes.size(); ++i) {
    m_elementIndex[m_nodes[i].element.id] = m_elements.size();
    m_elements.push_back(std::move(m_nodes[i].element));
  }
  // Cleared only now, after this frame's Button and scroll calls have seen the release.
  if (m_pointerUp || !m_pointerHeld) {
    m_activeButton = 0;
    m_dragScroll = 0;
  }
  m_inFrame = false;
}

void GUIContext::RequireFrame(const char* call) const {
  if (!m_inFrame) throw std::logic_error(std::string("GUI ") + call + " called outside BeginFrame/EndFrame");
}

// Needs a non-empty stack, hence the RequireFrame in the callers. It returns an index because
// growing m_nodes can move the nodes: a Node reference held across another AddNode would dangle.
// The id takes the child count before this node is added, and children with explicit rects count
// too.
int GUIContext::AddNode(GUIElementKind kind, std::string_view text, const GUIStyle& style) {
  const int parentIndex = m_stack.back();
  const uint64_t id = ChildId(m_nodes[parentIndex].element.id, m_nodes[parentIndex].children.size(), kind);
  const int index = static_cast<int>(m_nodes.size());
  m_nodes[parentIndex].children.push_back(index);
  Node& node = m_nodes.emplace_back();
  node.element.kind = kind;
  node.element.id = id;
  node.element.text = text;
  node.style = style;
  return index;
}

void GUIContext::Open(int node) { m_stack.push_back(node); }

void GUIContext::Close(GUIElementKind kind, const char* call) {
  RequireFrame(call);
  // The innermost open container must be of the kind being closed: EndArea inside an open scroll
  // view throws "GUI EndArea with scroll view open". A stack of one holds just the screen, which
  // can't be closed.
  if (m_stack.size() < 2 || m_nodes[m_stack.back()].element.kind != kind) {
    const char* open = m_stack.size() < 2 ? "nothing" : KindName(m_nodes[m_stack.back()].element.kind);
    throw std::logic_error(std::string("GUI ") + call + " with " + open + " open");
  }
  m_stack.pop_back();
}

// Null for an element that was not in the last finished frame. The pointer holds until EndFrame
// rebuilds m_elements.
const GUIElement* GUIContext::Previous(uint64_t id) const {
  auto it = m_elementIndex.find(id);
  return it == m_elementIndex.end() ? nullptr : &m_elements[it->second];
}

// ---------------------------------------------------------------- containers

void GUIContext::BeginArea(const Rect& rect) {
  RequireFrame("BeginArea");
  const int node = AddNode(GUIElementKind::Area, {}, GUIStyle{});
  m_nodes[node].explicitRect = true;
  // Relative to the enclosing container; LayoutChildren turns it into screen coordinates.
  m_nodes[node].localRect = rect;
  Open(node);
}

void GUIContext::EndArea() { Close(GUIElementKind::Area, "EndArea"); }

Vector2 GUIContext::ScrollInput(uint64_t id, Vector2 position) const {
  // A NaN stored by the caller would otherwise stick forever and poison every rect inside.
  if (!std::isfinite(position.x)) position.x = 0;
  if (!std::isfinite(position.y)) position.y = 0;
  // Content follows the finger: moving up 200 px gives a delta of -200 and raises the position by
  // 200. The frame of the release still applies its last movement.
  if (id == m_dragScroll && (m_pointerHeld || m_pointerUp) && !m_pointerDown) position -= m_pointerDelta;
  if (id == m_hotScroll) position -= m_wheel * WHEEL_STEP;
  // Clamp against what the user saw; EndFrame clamps again against this frame's content.
  Vector2 max{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  // With 3030 px of content in a 560 px view, the position ends at 2470. Without a previous frame
  // there is no upper limit yet.
  if (const GUIElement* prev = Previous(id)) {
    max = {std::max(0.0f, prev->contentSize.x - prev->rect.width),
           std::max(0.0f, prev->contentSize.y - prev->rect.height)};
  }
  return {Mathf::Clamp(position.x, 0, max.x), Mathf::Clamp(position.y, 0, max.y)};
}

Vector2 GUIContext::BeginScrollView(Vector2 scrollPosition, const LayoutOptions& options) {
  RequireFrame("BeginScrollView");
  const int node = AddNode(GUIElementKind::ScrollView, {}, m_skin.scrollView);
  Node& n = m_nodes[node];
  n.options = options;
  // With no height given, the view takes a share of the height its siblings leave over.
  if (!options.height) n.options.expandHeight = true;
  n.element.scrollPosition = ScrollInput(n.element.id, scrollPosition);
  Open(node);
  return n.element.scrollPosition;
}

Vector2 GUIContext::BeginScrollView(const Rect& rect, Vector2 scrollPosition) {
  RequireFrame("BeginScrollView");
  const int node = AddNode(GUIElementKind::ScrollView, {}, m_skin.scrollView);
  Node& n = m_nodes[node];
  n.explicitRect = true;
  n.localRect = rect;
  n.element.scrollPosition = ScrollInput(n.element.id, scrollPosition);
  Open(node);
  return n.element.scrollPosition;
}

void GUIContext::EndScrollView() { Close(GUIElementKind::ScrollView, "EndScrollView"); }

// ---------------------------------------------------------------- elements

void GUIContext::Box(const Rect& rect, std::string_view text) {
  RequireFrame("Box");
  const int node = AddNode(GUIElementKind::Box, text, m_skin.box);
  m_nodes[node].explicitRect = true;
  m_nodes[node].localRect = rect;
}

void GUIContext::Box(std::string_view text, const LayoutOptions& options) {
  RequireFrame("Box");
  m_nodes[AddNode(GUIElementKind::Box, text, m_skin.box)].options = options;
}

void GUIContext::Label(std::string_view text, const LayoutOptions& options) { Label(text, m_skin.label, options); }

void GUIContext::Label(std::string_view text, const GUIStyle& style, const LayoutOptions& options) {
  RequireFrame("Label");
  m_nodes[AddNode(GUIElementKind::Label, text, style)].options = options;
}

bool GUIContext::Button(std::string_view text, const LayoutOptions& options) { return Button(text, m_skin.button, options); }

bool GUIContext::Button(std::string_view text, const GUIStyle& style, const LayoutOptions& options) {
  RequireFrame("Button");
  Node& n = m_nodes[AddNode(GUIElementKind::Button, text, style)];
  n.options = options;
  const uint64_t id = n.element.id;
  n.active = id == m_activeButton && m_pointerHeld;
  // The release must come over the button that took the press. A drag past the threshold has
  // already cleared m_activeButton, so scrolling by a button does not press it.
  return m_pointerUp && id == m_activeButton && id == m_hotButton;
}

// ---------------------------------------------------------------- layout and drawing

float GUIContext::MeasureHeight(Node& node, float width) {
  // Containers have no height of their own from content; theirs comes from the options or the
  // expansion share in LayoutChildren.
  if (node.element.kind == GUIElementKind::ScrollView || node.element.kind == GUIElementKind::Area) return 0;
  LayoutNodeText(node, std::max(0.0f, width - node.style.padding.Horizontal()));
  return node.textLayout.Height() + node.style.padding.Vertical();
}

void GUIContext::LayoutNodeText(Node& node, float width) {
  // Tells EmitText not to lay the text out again and EndFrame to keep the result for the next
  // frame.
  node.measured = true;
  node.textLayoutWidth = width;
  const int fontSize = node.style.EffectiveFontSize();
  const bool wrap = node.style.wordWrap;
  const std::string& text = node.element.text;
  auto cached = m_textCache.find(node.element.id);
  const GUIElement* prev = Previous(node.element.id);
  // Reuse needs the same font size, wrapping and width, and the old text as a prefix of the new
  // one. This keeps a growing log cheap; any other edit lays out the whole text.
  const bool reusable = cached != m_textCache.end() && prev != nullptr && cached->second.fontSize == fontSize &&
                        cached->second.wordWrap == wrap && cached->second.width == width &&
                        text.size() >= prev->text.size() && text.compare(0, prev->text.size(), prev->text) == 0;
  if (!reusable) {
    node.textLayout = LayoutText(text, fontSize, wrap, width, *m_measurer);
    return;
  }
  // Wrapping is greedy, so every line but the last one of the old text is final; lay out
  // again only from the start of that last line.
  TextLayout layout = std::move(cached->second.layout);
  if (text.size() > prev->text.size()) {
    // Going from "a\nb" to "a\nbc", the last line starts at 2: it is dropped, "bc" is laid out
    // alone and its offsets are shifted by 2.
    const size_t from = layout.lines.back().begin;
    layout.lines.pop_back();
    const TextLayout tail = LayoutText(std::string_view(text).substr(from), fontSize, wrap, width, *m_measurer);
    // Taken again from the remaining lines, as the dropped one may have been the widest.
    layout.width = 0;
    for (const TextLine& line : layout.lines) layout.width = std::max(layout.width, line.width);
    for (const TextLine& line : tail.lines) layout.lines.push_back({line.begin + from, line.end + from, line.width});
    layout.width = std::max(layout.width, tail.width);
  }
  node.textLayout = std::move(layout);
}

// Places the direct children; returns the height they take from the container's top.
float GUIContext::LayoutChildren(Node& parent, const Rect& container, bool boundedHeight, float* contentWidth) {
  const auto expands = [](const Node& n) { return n.options.expandHeight && !n.options.height; };
  float total = 0;
  int expanders = 0;
  for (int index : parent.children) {
    Node& child = m_nodes[index];
    if (child.explicitRect) continue;
    const RectOffset& m = child.style.margin;
    Rect& r = child.element.rect;
    // The width has to be settled first, because the height of wrapped text depends on it.
    r.width = child.options.width.value_or(std::max(0.0f, container.width - m.Horizontal()));
    r.height = child.options.height ? *child.options.height : MeasureHeight(child, r.width);
    total += m.Vertical() + r.height;
    if (expands(child)) ++expanders;
  }
  // In a 648 px area with a button taking 80 px plus 4 px margins above and below, one expanding
  // view gets 648 - 88 = 560. Scroll content has no fixed height to fill, so nothing expands
  // there; children that overflow an area get no extra and are clipped.
  const float extra = boundedHeight && expanders > 0 ? std::max(0.0f, container.height - total) / expanders : 0;

  float y = container.y, bottom = 0, right = 0;
  for (int index : parent.children) {
    Node& child = m_nodes[index];
    Rect& r = child.element.rect;
    if (child.explicitRect) {
      r = {container.x + child.localRect.x, container.y + child.localRect.y, child.localRect.width,
           child.localRect.height};
      // An explicit rect does not move y for the siblings after it, but it does extend the content
      // size, so a scroll view can reach it.
      bottom = std::max(bottom, r.yMax() - container.y);
      right = std::max(right, r.xMax() - container.x);
      continue;
    }
    const RectOffset& m = child.style.margin;
    if (expands(child)) r.height += extra;
    r.x = container.x + m.left;
    r.y = y + m.top;
    y = r.yMax() + m.bottom;
    bottom = std::max(bottom, y - container.y);
    right = std::max(right, r.xMax() + m.right - container.x);
  }
  if (contentWidth) *contentWidth = right;
  return bottom;
}

// Pre-order, so the draw list paints in call order. m_nodes does not grow here, so references
// into it stay valid.
void GUIContext::Resolve(int index, const Rect& clip) {
  Node& node = m_nodes[index];
  node.element.clip = clip;
  EmitElement(node, clip);
  if (!IsContainer(node.element.kind)) return;

  const Rect view = node.element.rect;
  // Clips only shrink on the way down, so a child can't draw outside any of its ancestors.
  const Rect inner = Rect::Intersect(clip, view);
  if (node.element.kind == GUIElementKind::Area) {
    LayoutChildren(node, view, true, nullptr);
    for (int child : node.children) Resolve(child, inner);
    return;
  }

  float contentWidth = 0;
  const float contentHeight = LayoutChildren(node, view, false, &contentWidth);
  GUIElement& e = node.element;
  // At least the view's size, which keeps the upper bounds of the clamps below from going
  // negative.
  e.contentSize = {std::max(contentWidth, view.width), std::max(contentHeight, view.height)};
  // The content may have shrunk since ScrollInput clamped. This frame is drawn at the corrected
  // position at once, while the caller gets it from a later BeginScrollView.
  e.scrollPosition.x = Mathf::Clamp(e.scrollPosition.x, 0, e.contentSize.x - view.width);
  e.scrollPosition.y = Mathf::Clamp(e.scrollPosition.y, 0, e.contentSize.y - view.height);
  // Only direct children are shifted, and before the recursion: deeper nodes are placed from their
  // parents' already shifted rects.
  for (int child : node.children) {
    m_nodes[child].element.rect.x -= e.scrollPosition.x;
    m_nodes[child].element.rect.y -= e.scrollPosition.y;
  }
  for (int child : node.children) Resolve(child, inner);

  if (e.contentSize.y > view.height && view.height > 0) {
    // A thumb over the right edge shows where the view is; it takes no space.
    const float thumb = std::min(view.height, std::max(20.0f, view.height * view.height / e.contentSize.y));
    // For a 560 px view of 3030 px content the thumb is about 103.5 px and travels 456.5 px; at
    // position 2470 it touches the bottom. The condition above keeps the divisor positive.
    const float travel = view.height - thumb;
    const float at = travel * e.scrollPosition.y / (e.contentSize.y - view.height);
    m_drawList.push_back({DrawKind::FillRect, {view.xMax() - SCROLLBAR_WIDTH, view.y + at, SCROLLBAR_WIDTH, thumb},
                          inner, {1, 1, 1, 0.4f}, {}, 0});
  }
}

void GUIContext::EmitElement(Node& node, const Rect& clip) {
  const GUIElementKind kind = node.element.kind;
  if (kind == GUIElementKind::Area || kind == GUIElementKind::ScrollView) return;
  const Rect& r = node.element.rect;
  if (!r.Overlaps(clip)) return;
  Color fill = node.style.background;
  // A fully transparent activeBackground means the style has no pressed look, so the normal fill
  // stays.
  if (node.active && node.style.activeBackground.a > 0) fill = node.style.activeBackground;
  if (fill.a > 0) m_drawList.push_back({DrawKind::FillRect, r, clip, fill, {}, 0});
  EmitText(node, clip);
}

void GUIContext::EmitText(Node& node, const Rect& clip) {
  const std::string& text = node.element.text;
  if (text.empty()) return;
  const GUIStyle& s = node.style;
  const Rect& r = node.element.rect;
  const Rect inner{r.x + s.padding.left, r.y + s.padding.top, std::max(0.0f, r.width - s.padding.Horizontal()),
                   std::max(0.0f, r.height - s.padding.Vertical())};
  // Nodes with an explicit rect or a fixed height skipped MeasureHeight and are laid out here for
  // the first time.
  if (!node.measured) LayoutNodeText(node, inner.width);
  const TextLayout& layout = node.textLayout;
  // The alignment value is read as row * 3 + column, so 4 is the middle row and centre column.
  const int column = static_cast<int>(s.alignment) % 3;
  const int row = static_cast<int>(s.alignment) / 3;
  const float blockHeight = layout.Height();
  float top = inner.y;
  // Text taller than the box gives a negative offset and sticks out equally at both ends, where
  // textClip cuts it.
  if (row == 1) top += (inner.height - blockHeight) / 2;
  if (row == 2) top += inner.height - blockHeight;
  const Rect textClip = Rect::Intersect(clip, r);

  // Only the lines inside the clip become commands: a console label can hold thousands.
  const float lh = layout.lineHeight;
  const size_t count = layout.lines.size();
  size_t first = 0, last = count;
  if (lh > 0) {
    first = static_cast<size_t>(std::clamp(std::floor((textClip.y - top) / lh), 0.0f, static_cast<float>(count)));
    last = static_cast<size_t>(std::clamp(std::ceil((textClip.yMax() - top) / lh), 0.0f, static_cast<float>(count)));
  }
  for (size_t i = first; i < last; ++i) {
    const TextLine& line = layout.lines[i];
    // Empty lines need no command but still count in i, so the lines below keep their place.
    if (line.end == line.begin) continue;
    float x = inner.x;
    if (column == 1) x += (inner.width - line.width) / 2;
    if (column == 2) x += inner.width - line.width;
    const Rect box{x, top + lh * static_cast<float>(i), line.width, lh};
    if (!box.Overlaps(textClip)) continue;
    m_drawList.push_back({DrawKind::Text, box, textClip, s.textColor, text.substr(line.begin, line.end - line.begin),
                          s.EffectiveFontSize()});
  }
}

}  // namespace engine
