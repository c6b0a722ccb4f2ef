/*
 * Keeps two things in step: a window over the data and the row of active children under the
 * content. InitData checks the set-up, hides the old children, hands the data to the window and
 * calls StartUp, which adds the first item. From then on the LoopItem callbacks wired in
 * GetChildItem reach the four OnAdd and OnRemove handlers, and each call takes or drops at most
 * one record and one child at its end. The item filler, onMoveDataEnd and the activation of an
 * item can run code that restarts or destroys the list, so the add handlers hold Refs and call
 * Fill last.
 */
#include "framework/ui/loop_list/views.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/invoke.h"
#include "engine/core/object_template.h"
#include "engine/core/reflection_builder.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_types.h"
#include "framework/core/game_logger.h"
#include "framework/ui/loop_list/loop_item.h"

namespace {

constexpr float START_UP_SECONDS = 0.1f;
// Invoke and CancelInvoke find the method by this string, so it must equal the name registered in
// Reflect below.
constexpr const char* END_START_UP = "OnEnableFalseGrid";

// Returns the first living component, in component order, that implements Interface, or null. The
// interface pointer cannot tell whether its object still lives, so the component is also stored in
// `owner`, which callers test before they use the pointer.
template <class Interface>
Interface* FindImplementation(const engine::SceneObject& object, engine::Ref<engine::Component>& owner) {
  for (int i = 0, n = object.ComponentCount(); i < n; ++i) {
    engine::Component* component = object.ComponentAt(i);
    if (auto* found = dynamic_cast<Interface*>(component); found && component->IsAlive()) {
      owner = component;
      return found;
    }
  }
  return nullptr;
}

}  // namespace

void Views::Awake() {
  engine::TypeOf<Views>();  // OnEnableFalseGrid is called by name
  engine::ui::RegisterUiTypes();  // item templates are cloned through the type registry
  Init();
}

// Finds the parts in a fixed order and throws at the first required one that is absent. m_ready is
// set on the last line, so a throw leaves it false and InitData and AddData refuse to run.
void Views::Init() {
  engine::Transform* found = GetTransform()->Find("Viewport/Content");
  content = found ? dynamic_cast<engine::ui::RectTransform*>(found) : nullptr;
  if (!content) throw std::runtime_error("初始化content失败");
  contentGridLayout = content->GetComponent<engine::ui::GridLayoutGroup>();
  if (!contentGridLayout) throw std::runtime_error("初始化GridLayoutGroup失败");
  contentSizeFitter = content->GetComponent<engine::ui::ContentSizeFitter>();
  if (!contentSizeFitter) throw std::runtime_error("初始化contentSizeFitter失败");
  m_adapter = FindImplementation<ILoopDataAdpater>(*GetSceneObject(), m_adapterComponent);
  if (!m_adapter) {
    // The adapter is the one optional part: without one in the scene the list creates and owns its
    // own.
    m_defaultAdapter = std::make_unique<DataApdatater>();
    m_adapter = m_defaultAdapter.get();
  }
  m_filler = FindImplementation<ISetLoopDataItem>(*GetSceneObject(), m_fillerComponent);
  if (!m_filler) throw std::runtime_error("未实现 设置数据接口");
  m_ready = true;
}

// The default window belongs to this object and cannot die before it. One from the scene can, so
// its pointer is given out only while its component's Ref is still set.
ILoopDataAdpater* Views::dataApdataters() const {
  if (m_defaultAdapter) return m_adapter;
  return m_adapterComponent ? m_adapter : nullptr;
}

ISetLoopDataItem* Views::setLoopDataItem() const { return m_fillerComponent ? m_filler : nullptr; }

// Cell size plus spacing on both axes: cells of 200 x 50 with spacing (0, 5) give (200, 55).
// Without a grid the result is zero.
engine::Vector2 Views::Step() const {
  const engine::ui::GridLayoutGroup* grid = contentGridLayout.Get();
  return grid ? grid->cellSize + grid->spacing : engine::Vector2{};
}

void Views::InitData(std::span<const LoopDataRef> datas, engine::SceneObject* childItem) {
  const std::string where = "'" + GetSceneObject()->Path() + "'";
  if (!m_ready || !content || !contentGridLayout || !contentSizeFitter) {
    GameLogger::LogError("Views: the list is not set up, InitData ignored on " + where);
    return;
  }
  const engine::Vector2 step = Step();
  const float along = scrollViewType == LoopScrollViewType::Vertical ? step.y : step.x;
  // Items would pile up on one spot and the view would ask for more without end.
  if (!(along > 0) || !std::isfinite(along)) {
    GameLogger::LogError("Views: the step between items (cell size + spacing) must be > 0 along the list, got " +
                         std::to_string(along) + " on " + where);
    return;
  }
  ILoopDataAdpater* window = dataApdataters();
  if (!window) {
    GameLogger::LogError("Views: the data window is gone, InitData ignored on " + where);
    return;
  }
  // Stored only after the checks above, so a refused call keeps the former template.
  if (childItem) childItemPrefab = childItem;
  // Deactivating the children turns the items of an earlier run into the pool for this one.
  HideAllChild();
  WarnAboutForeignChildren();
  window->InitData(datas);
  // Each start may report a lack of items once more.
  m_reportedNoItem = false;
  StartUp();
}

void Views::AddData(std::span<const LoopDataRef> datas) {
  ILoopDataAdpater* window = m_ready ? dataApdataters() : nullptr;
  if (!window) {
    GameLogger::LogError("Views: the list is not set up, AddData ignored on '" + GetSceneObject()->Path() + "'");
    return;
  }
  window->AddData(datas);
  // With nothing shown no item listens, so nobody would ever ask for the new data.
  if (!FindFirst()) StartUp();
}

// The grid and fitter are switched on before the first item is added, as an earlier start may have
// switched them off. Only the head item is added here; the rest follow from its LoopItem's
// requests.
void Views::StartUp() {
  const engine::Ref<Views> self(this);
  if (auto* grid = contentGridLayout.Get()) grid->SetEnabled(true);
  if (auto* fitter = contentSizeFitter.Get()) fitter->SetEnabled(true);
  OnAddHead();
  // OnAddHead runs the filler and item callbacks, which may have destroyed this list.
  if (!self) return;
  // Items are placed at once, so the first frame's checks see them where they belong.
  if (auto* rect = content.Get(); rect && FindFirst()) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  // A call pending from an earlier start is dropped first; otherwise it would switch the grid off
  // too soon. After a restart at 0.05 s the end comes at 0.15 s, not 0.1 s.
  engine::CancelInvoke(*this, END_START_UP);
  engine::Invoke(*this, END_START_UP, START_UP_SECONDS);
}

void Views::OnEnableFalseGrid() {
  if (auto* grid = contentGridLayout.Get()) grid->SetEnabled(false);
  if (auto* fitter = contentSizeFitter.Get()) fitter->SetEnabled(false);
}

void Views::HideAllChild() {
  engine::ui::RectTransform* parent = content.Get();
  if (!parent) return;
  // The children are collected as Refs before any is deactivated, because deactivation can run
  // component code that destroys or moves children while the loop runs.
  std::vector<engine::Ref<engine::SceneObject>> children;
  for (int i = 0, n = parent->ChildCount(); i < n; ++i) children.emplace_back(parent->GetChild(i)->GetSceneObject());
  for (const auto& child : children)
    if (engine::SceneObject* object = child.Get()) object->SetActive(false);
}

void Views::WarnAboutForeignChildren() const {
  const engine::ui::RectTransform* parent = content.Get();
  int foreign = 0;
  for (int i = 0, n = parent ? parent->ChildCount() : 0; i < n; ++i)
    if (!parent->GetChild(i)->GetComponent<LoopItem>()) ++foreign;
  if (foreign > 0)
    GameLogger::LogWarning("Views: " + std::to_string(foreign) + " children of '" + parent->GetSceneObject()->Path() +
                           "' have no LoopItem; they are reused as they are and do not drive the list");
}

// Child order stands for data order, since adds move their item to the first or last place. Pooled
// children may lie anywhere in between, so inactive ones are skipped.
engine::ui::RectTransform* Views::FindFirst() const {
  const engine::ui::RectTransform* parent = content.Get();
  for (int i = 0, n = parent ? parent->ChildCount() : 0; i < n; ++i)
    if (engine::Transform* child = parent->GetChild(i); child->GetSceneObject()->ActiveSelf())
      return dynamic_cast<engine::ui::RectTransform*>(child);
  return nullptr;
}

engine::ui::RectTransform* Views::FindLast() const {
  const engine::ui::RectTransform* parent = content.Get();
  // Without a content the index starts at -1 and the loop does not run.
  for (int i = parent ? parent->ChildCount() - 1 : -1; i >= 0; --i)
    if (engine::Transform* child = parent->GetChild(i); child->GetSceneObject()->ActiveSelf())
      return dynamic_cast<engine::ui::RectTransform*>(child);
  return nullptr;
}

// Asked before the window is moved. A template is enough; without one, an inactive child with a
// RectTransform must exist, which is the same test GetChildItem applies to the pool.
bool Views::CanTakeItem() {
  const engine::ui::RectTransform* parent = content.Get();
  if (!parent) return false;
  if (childItemPrefab) return true;
  for (int i = 0, n = parent->ChildCount(); i < n; ++i)
    if (engine::Transform* child = parent->GetChild(i);
        !child->GetSceneObject()->ActiveSelf() && dynamic_cast<engine::ui::RectTransform*>(child))
      return true;
  if (!m_reportedNoItem) {
    m_reportedNoItem = true;
    GameLogger::LogError("Views: no item template and no pooled item to show data in '" + parent->GetSceneObject()->Path() +
                         "'");
  }
  return false;
}

// Takes the first pooled child, or clones the template when there is none. A pooled child keeps
// the size and callbacks it already has; only a clone is set up below.
engine::ui::RectTransform* Views::GetChildItem() {
  engine::ui::RectTransform* parent = content.Get();
  if (!parent) return nullptr;
  for (int i = 0, n = parent->ChildCount(); i < n; ++i) {
    auto* child = dynamic_cast<engine::ui::RectTransform*>(parent->GetChild(i));
    if (!child || child->GetSceneObject()->ActiveSelf()) continue;
    // Activation can run an OnEnable that destroys the item, in which case the Ref makes this
    // return null instead of a dangling pointer.
    const engine::Ref<engine::ui::RectTransform> taken(child);
    child->GetSceneObject()->SetActive(true);
    return taken.Get();
  }
  engine::SceneObject* prefab = childItemPrefab.Get();
  if (!prefab) return nullptr;
  engine::Outcome<engine::SceneObject*> clone = engine::Instantiate(*prefab, parent);
  if (!clone) {
    GameLogger::LogError("Views: cannot clone item template '" + prefab->Path() + "': " + clone.Error());
    return nullptr;
  }
  engine::SceneObject* object = *clone;
  object->SetActive(true);
  auto* item = dynamic_cast<engine::ui::RectTransform*>(object->GetTransform());
  if (!item) item = object->AddComponent<engine::ui::RectTransform>();
  // Both anchors sit at the content's top-left corner, so the item does not stretch when the
  // content grows and its size is the size delta set next.
  item->SetAnchorMin({0, 1});
  item->SetAnchorMax({0, 1});
  if (const auto* grid = contentGridLayout.Get()) item->SetSizeDelta(grid->cellSize);
  item->SetLocalScale(engine::Vector3::One());
  item->SetLocalPosition(engine::Vector3::Zero());
  auto* listener = object->AddComponent<LoopItem>();
  listener->SetContent(parent);
  listener->SetLoopScrollViewType(scrollViewType);
  if (const auto* grid = contentGridLayout.Get()) listener->SetNeighbourSpacing(grid->spacing);
  // The callbacks hold a Ref rather than `this`, so an item that outlives the list turns its
  // requests into no-ops.
  const engine::Ref<Views> self(this);
  listener->onAddHead = [self] { if (Views* list = self.Get()) list->OnAddHead(); };
  listener->onRemoveHead = [self] { if (Views* list = self.Get()) list->OnRemoveHead(); };
  listener->onAddLast = [self] { if (Views* list = self.Get()) list->OnAddLast(); };
  listener->onRemoveLast = [self] { if (Views* list = self.Get()) list->OnRemoveLast(); };
  return item;
}

void Views::Fill(engine::ui::RectTransform& item, const LoopDataRef& data) {
  if (ISetLoopDataItem* filler = setLoopDataItem()) {
    filler->SetData(*item.GetSceneObject(), data);
  } else {
    GameLogger::LogError("Views: the item filler is gone, item '" + item.GetSceneObject()->Path() + "' left unfilled");
  }
}

// Order matters: check for an item, take the record, note the present first item, then activate
// the new one. Nothing is done when the window has no record to give.
void Views::OnAddHead() {
  ILoopDataAdpater* window = dataApdataters();
  // The item is secured before the window moves, so the two never disagree.
  if (!window || !CanTakeItem()) return;
  const LoopDataRef data = window->GetHeaderData();
  if (!data) return;
  const engine::Ref<Views> self(this);
  // Looked up before GetChildItem, because the item it activates could itself be found as the
  // first one.
  const engine::Ref<engine::ui::RectTransform> first(FindFirst());
  engine::ui::RectTransform* item = GetChildItem();
  if (!item || !self) return;  // an item's OnEnable may destroy either
  item->SetAsFirstSibling();
  if (const engine::ui::RectTransform* next = first.Get()) {
    const engine::Vector2 step = Step();
    // The y axis points up, so earlier items lie higher: with a step of 55 and the next item at y
    // = -80, this one goes to -25. In a horizontal list earlier items lie to the left.
    const engine::Vector3 offset = scrollViewType == LoopScrollViewType::Vertical ? engine::Vector3{0, step.y, 0}
                                                                                   : engine::Vector3{-step.x, 0, 0};
    item->SetLocalPosition(next->LocalPosition() + offset);
  }
  Fill(*item, data);
}

// Mirrors OnAddHead at the tail, with two differences: running out of data raises onMoveDataEnd,
// and the content may have to grow.
void Views::OnAddLast() {
  ILoopDataAdpater* window = dataApdataters();
  if (!window || !CanTakeItem()) return;
  const LoopDataRef data = window->GetLastData();
  if (!data) {
    // Called through a copy, since the callback may assign onMoveDataEnd anew or destroy the list
    // that holds it. No member is touched afterwards.
    const std::function<void()> atEnd = onMoveDataEnd;
    if (atEnd) atEnd();
    return;
  }
  const engine::Ref<Views> self(this);
  const engine::Ref<engine::ui::RectTransform> last(FindLast());
  engine::ui::RectTransform* item = GetChildItem();
  if (!item || !self) return;
  item->SetAsLastSibling();
  if (const engine::ui::RectTransform* previous = last.Get()) {
    const engine::Vector2 step = Step();
    const engine::Vector3 offset = scrollViewType == LoopScrollViewType::Vertical ? engine::Vector3{0, -step.y, 0}
                                                                                   : engine::Vector3{step.x, 0, 0};
    item->SetLocalPosition(previous->LocalPosition() + offset);
  }
  // The content grows before Fill, because the filler may destroy the item or the list; Fill stays
  // the last step.
  if (IsNeedAddConnetHeight(*item)) GrowContentTo(*item);
  Fill(*item, data);
}

// The window goes first. If it refuses to drop a record, the item stays shown and both still
// agree.
void Views::OnRemoveHead() {
  ILoopDataAdpater* window = dataApdataters();
  if (!window || !window->RemoveHeaderData()) return;
  if (engine::ui::RectTransform* first = FindFirst()) first->GetSceneObject()->SetActive(false);
}

void Views::OnRemoveLast() {
  ILoopDataAdpater* window = dataApdataters();
  if (!window || !window->RemoveLastData()) return;
  if (engine::ui::RectTransform* last = FindLast()) last->GetSceneObject()->SetActive(false);
}

bool Views::IsNeedAddConnetHeight(const engine::ui::RectTransform& item) const {
  const engine::ui::RectTransform* box = content.Get();
  if (!box) return false;
  const std::array<engine::Vector3, 4> itemCorners = item.GetWorldCorners();
  const std::array<engine::Vector3, 4> contentCorners = box->GetWorldCorners();
  // World corners run from the bottom left (0) clockwise to the bottom right (3), so corner 0
  // gives the bottom edge and corner 3 the right edge.
  return scrollViewType == LoopScrollViewType::Vertical ? itemCorners[0].y < contentCorners[0].y
                                                        : itemCorners[3].x > contentCorners[3].x;
}

void Views::GrowContentTo(const engine::ui::RectTransform& item) {
  engine::ui::RectTransform* box = content.Get();
  // Measured in the content's own space: growing the size by the overhang puts the content's
  // end at the item's end whatever the content's pivot (a fixed step would fall short of it).
  const engine::ui::Rect bounds = box->GetRect();
  const std::array<engine::Vector3, 4> corners = item.GetWorldCorners();
  engine::Vector2 size = box->SizeDelta();
  if (scrollViewType == LoopScrollViewType::Vertical) {
    // The overhang below the content: with yMin at -200 and the item's bottom at -220, the height
    // grows by -200 - (-220) = 20.
    size.y += bounds.yMin() - box->InverseTransformPoint(corners[0]).y;
  } else {
    size.x += box->InverseTransformPoint(corners[3]).x - bounds.xMax();
  }
  box->SetSizeDelta(size);
}

int Views::ActiveItemCount() const {
  const engine::ui::RectTransform* parent = content.Get();
  int count = 0;
  for (int i = 0, n = parent ? parent->ChildCount() : 0; i < n; ++i)
    if (parent->GetChild(i)->GetSceneObject()->ActiveSelf()) ++count;
  return count;
}

int Views::ItemCount() const { return content ? content->ChildCount() : 0; }

const engine::TypeInfo& Reflect(engine::TypeTag<Views>) {
  // A function-local static, so the type is registered once, on the first call.
  static const engine::TypeInfo& type = engine::TypeBuilder<Views>("Views")
                                            .Base<engine::Behaviour>()
                                            .Field("childItemPrefab", &Views::childItemPrefab)
                                            .Field("scrollViewType", &Views::scrollViewType)
                                            .Method("OnEnableFalseGrid", &Views::OnEnableFalseGrid)
                                            .Register();
  return type;
}
