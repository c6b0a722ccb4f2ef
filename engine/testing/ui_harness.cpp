/*
 * Drives a live scene through the process-wide Engine, Input and Screen. Pointer calls convert a
 * canvas point to input pixels, inject the event and then step a frame, in which the engine picks
 * it up. Type and Submit act on the selected input field directly, and WhatTapReaches asks the
 * event system without injecting anything. The builders all rest on AddRect, which falls back to
 * the root canvas as parent.
 */
#include "engine/testing/ui_harness.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/runtime/frame_services.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/ui_types.h"

namespace engine::testing {

UiHarness::UiHarness() : UiHarness(Options{}) {}

UiHarness::UiHarness(const Options& options) : m_options(options) {
  // The resets come before any setup, as they would otherwise discard the scene and input state
  // built below.
  Engine::Reset();
  Input::Default().Reset();
  Screen::SetResolution(options.screenWidth, options.screenHeight);
  ui::RegisterUiTypes();
  InstallFrameServices();
  SceneObject* canvasObject = SceneObject::Create("Canvas");
  canvasObject->AddComponent<ui::RectTransform>();
  m_canvas = canvasObject->AddComponent<ui::Canvas>();
  m_canvas->SetScaleFactor(options.scaleFactor);
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  m_events = SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
}

UiHarness::~UiHarness() {
  Engine::Reset();
  Input::Default().Reset();
  // The screen size outlives the harness, so it is put back for whatever runs next.
  Screen::SetResolution(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
}

ui::RectTransform& UiHarness::AddRect(const std::string& name, ui::Rect rect, ui::RectTransform* parent) {
  SceneObject* object = SceneObject::Create(name, parent ? parent : &Root());
  auto* transform = object->AddComponent<ui::RectTransform>();
  // With both anchors on the same point, the size delta is the rect's full size and the anchored
  // position is the offset of its pivot corner.
  transform->SetAnchorMin({0, 0});
  transform->SetAnchorMax({0, 0});
  transform->SetPivot({0, 0});
  transform->SetSizeDelta(rect.size());
  transform->SetAnchoredPosition(rect.min());
  return *transform;
}

ui::Image& UiHarness::AddImage(const std::string& name, ui::Rect rect, ui::RectTransform* parent, Color color) {
  ui::Image& image = Add<ui::Image>(name, rect, parent);
  image.color = color;
  return image;
}

ui::Button& UiHarness::AddButton(const std::string& name, ui::Rect rect, ui::RectTransform* parent) {
  ui::Image& image = AddImage(name, rect, parent);
  auto* button = image.GetSceneObject()->AddComponent<ui::Button>();
  button->targetGraphic = &image;
  return *button;
}

ui::ScrollRect& UiHarness::AddScrollView(const std::string& name, ui::Rect rect, Vector2 contentSize,
                                         ui::RectTransform* parent) {
  ui::Image& background = AddImage(name, rect, parent, Color{0.2f, 0.2f, 0.2f, 1});
  auto* scroll = background.GetSceneObject()->AddComponent<ui::ScrollRect>();
  ui::RectTransform& content = AddRect("Content", {0, 0, contentSize.x, contentSize.y}, background.GetRectTransform());
  // Moves the anchors and pivot from AddRect's bottom left to the top left; the size stays, as the
  // anchors still coincide. Content 500 high in a viewport 200 high then spans y from -300 to 200,
  // its excess hanging below.
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({0, 1});
  content.SetPivot({0, 1});
  content.SetAnchoredPosition({0, 0});
  scroll->content = &content;
  return *scroll;
}

Vector2 UiHarness::ToScreen(Vector2 canvasPoint) const { return canvasPoint * m_canvas->ScaleFactor(); }

// Scales first, then flips y. With scale 2 and a screen 720 high, canvas point (100, 50) becomes
// screen (200, 100) and input (200, 620).
Vector2 UiHarness::ToInput(Vector2 canvasPoint) const {
  const Vector2 screen = ToScreen(canvasPoint);
  return {screen.x, static_cast<float>(Screen::Height()) - screen.y};
}

void UiHarness::Step(int frames) {
  for (int i = 0; i < frames; ++i) Engine::Step(m_options.frameSeconds);
}

void UiHarness::Down(int id, Vector2 point) {
  Input::Default().InjectTouchBegan(id, ToInput(point));
  Step();
}
void UiHarness::Move(int id, Vector2 point) {
  Input::Default().InjectTouchMoved(id, ToInput(point));
  Step();
}
void UiHarness::Up(int id, Vector2 point) {
  Input::Default().InjectTouchEnded(id, ToInput(point));
  Step();
}
void UiHarness::Cancel(int id) {
  Input::Default().InjectTouchCanceled(id);
  Step();
}

void UiHarness::Tap(Vector2 point, int id) {
  Down(id, point);
  Up(id, point);
}

void UiHarness::Drag(Vector2 from, Vector2 to, int steps, int id) {
  Down(id, from);
  // Starts at 1 because Down already covered `from`. Going from x 0 to 100 in 4 steps moves to 25,
  // 50, 75 and 100. With 0 steps the loop is skipped, so nothing divides by zero. The whole drag
  // takes steps + 2 frames.
  for (int i = 1; i <= steps; ++i) Move(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  Up(id, to);
}

// Both touches are injected before the single Step; two Down calls would put them in separate
// frames.
void UiHarness::TwoFingerDown(Vector2 first, Vector2 second, int firstId, int secondId) {
  Input::Default().InjectTouchBegan(firstId, ToInput(first));
  Input::Default().InjectTouchBegan(secondId, ToInput(second));
  Step();
}

void UiHarness::TwoFingerUp(Vector2 first, Vector2 second, int firstId, int secondId) {
  Input::Default().InjectTouchEnded(firstId, ToInput(first));
  Input::Default().InjectTouchEnded(secondId, ToInput(second));
  Step();
}

void UiHarness::MouseDown(Vector2 point, int button) {
  // The move goes first so that the button changes at the new point and not at the previous one.
  Input::Default().InjectMouseMove(ToInput(point));
  Input::Default().InjectMouseButton(button, true);
  Step();
}

void UiHarness::MouseUp(Vector2 point, int button) {
  Input::Default().InjectMouseMove(ToInput(point));
  Input::Default().InjectMouseButton(button, false);
  Step();
}

ui::Rect UiHarness::CanvasRect(const ui::RectTransform& rect) const {
  const auto corners = rect.GetWorldCorners();
  const float scale = m_canvas->ScaleFactor();
  // Corners 0 and 2 are diagonal opposites, bottom left and top right, so they are enough for the
  // rect. Dividing by the scale undoes ToScreen: at scale 2, world x 200 is canvas x 100.
  return ui::Rect::MinMax(corners[0].x / scale, corners[0].y / scale, corners[2].x / scale, corners[2].y / scale);
}

std::vector<std::string> UiHarness::ActiveChildren(const Transform& parent) {
  std::vector<std::string> names;
  for (int i = 0, n = parent.ChildCount(); i < n; ++i)
    if (const Transform* child = parent.GetChild(i); child->GetSceneObject()->ActiveSelf())
      names.push_back(child->GetSceneObject()->Name());
  return names;
}

float UiHarness::MaterialFloat(const ui::Graphic& graphic, const std::string& name) {
  return graphic.material ? graphic.material->GetFloat(name) : 0;
}

Vector4 UiHarness::MaterialVector(const ui::Graphic& graphic, const std::string& name) {
  return graphic.material ? graphic.material->GetVector(name) : Vector4{};
}

// Appends to the field without passing through Input. When it returns false, no frame has been
// stepped.
bool UiHarness::Type(std::string_view utf8) {
  SceneObject* selected = m_events->currentSelectedGameObject();
  ui::InputField* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
  if (field == nullptr) return false;
  field->AppendText(utf8);
  Step();
  return true;
}

bool UiHarness::Submit() {
  SceneObject* selected = m_events->currentSelectedGameObject();
  ui::InputField* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
  if (field == nullptr) return false;
  field->Submit();
  Step();
  return true;
}

render::Image UiHarness::Render() {
  // No engine step happens here, so the image shows the scene as the last Step or direct change
  // left it.
  render::RenderFrame();
  return render::ScreenImage();
}

Status UiHarness::RenderToPng(const std::filesystem::path& path) { return Render().WritePng(path); }

std::string UiHarness::DrawListDump() {
  render::DrawList list;
  render::CollectDrawSources({nullptr, Screen::Width(), Screen::Height(), ~0u}, list);
  return list.Dump();
}

std::string UiHarness::WhatTapReaches(Vector2 point) {
  ui::PointerEventData probe;
  // Event positions are screen pixels with y up, so this uses ToScreen and not ToInput.
  probe.position = ToScreen(point);
  std::vector<ui::RaycastResult> hits;
  m_events->RaycastAll(probe, hits);
  if (hits.empty()) return {};
  // Only the front hit counts: if it leads to no click or press handler the result is empty, even
  // when an object behind it has one.
  SceneObject* top = hits.front().sceneObject.Get();
  SceneObject* target = ui::ExecuteEvents::GetEventHandler(top, ui::PointerEventKind::PointerClick);
  if (target == nullptr) target = ui::ExecuteEvents::GetEventHandler(top, ui::PointerEventKind::PointerDown);
  return target ? target->Path() : std::string();
}

}  // namespace engine::testing
