/*
 * Decides for one list item, from world corners, whether the list should add or remove a
 * neighbour. Awake finds the rects to compare, and LinstenerCorners then tests the head edge and
 * the tail edge, each only if this item is the outermost active child there. Requests go out
 * through Raise, whose result tells whether this item is still fit to go on. A sole active child
 * serves both edges.
 */
#include "framework/ui/loop_list/loop_item.h"

#include "engine/core/reflection_builder.h"
#include "engine/ui/scroll_rect.h"

namespace {

// World units of slack in "the view reaches the content's end", where a clamped scroll rect
// leaves the two edges equal up to rounding.
constexpr float END_SLACK = 0.01f;

bool ActiveChild(const engine::Transform* child) { return child && child->GetSceneObject()->ActiveSelf(); }

}  // namespace

void LoopItem::Awake() {
  rect = dynamic_cast<engine::ui::RectTransform*>(GetTransform());
  if (engine::Transform* parent = GetTransform()->Parent()) {
    // Content set before Awake is kept; the parent is the fallback.
    if (!m_content) m_content = dynamic_cast<engine::ui::RectTransform*>(parent);
    if (auto* scroll = parent->GetSceneObject()->GetComponentInParent<engine::ui::ScrollRect>(true))
      viewRect = dynamic_cast<engine::ui::RectTransform*>(scroll->GetTransform());
  }
}

bool LoopItem::IsFirst() const {
  const engine::Transform* parent = GetTransform()->Parent();
  if (!parent) return false;
  for (int i = 0, n = parent->ChildCount(); i < n; ++i)
    if (ActiveChild(parent->GetChild(i))) return parent->GetChild(i) == GetTransform();
  return false;
}

bool LoopItem::IsLast() const {
  const engine::Transform* parent = GetTransform()->Parent();
  if (!parent) return false;
  for (int i = parent->ChildCount() - 1; i >= 0; --i)
    if (ActiveChild(parent->GetChild(i))) return parent->GetChild(i) == GetTransform();
  return false;
}

float LoopItem::WorldSpacing() const {
  const engine::ui::RectTransform* content = m_content.Get();
  if (!content) return 0;
  const bool vertical = scrollViewType == LoopScrollViewType::Vertical;
  const engine::Vector3 local = vertical ? engine::Vector3{0, m_spacing.y, 0} : engine::Vector3{m_spacing.x, 0, 0};
  const engine::Vector3 world = content->TransformVector(local);
  return vertical ? world.y : world.x;
}

bool LoopItem::Raise(const std::function<void()>& callback) {
  if (!callback) return true;
  const engine::Ref<LoopItem> self(this);
  const unsigned disables = m_disableCount;
  // The callback may replace or destroy the member it was called from, so a local copy is run.
  const std::function<void()> call = callback;
  call();
  // The self reference is tested first, since the members are gone if the item was destroyed. The
  // counter also catches an item that was disabled and enabled again within the call, which an
  // active check would miss.
  return self && m_disableCount == disables && GetTransform()->Parent() == m_content.Get();
}

void LoopItem::LinstenerCorners() {
  engine::ui::RectTransform* own = rect.Get();
  engine::ui::RectTransform* view = viewRect.Get();
  engine::ui::RectTransform* content = m_content.Get();
  if (!own || !view || !content || GetTransform()->Parent() != content) return;
  // As used below, corner 0 is the bottom left, 1 the top left and 3 the bottom right.
  own->GetWorldCorners(rectTransform);
  view->GetWorldCorners(viewTransfoem);
  const engine::Vector3* item = rectTransform;
  const engine::Vector3* box = viewTransfoem;
  const float gap = WorldSpacing();
  const bool vertical = scrollViewType == LoopScrollViewType::Vertical;

  if (IsFirst()) {
    // With the view's top at 200 and a gap of 10, the item is removed once its bottom passes 210,
    // and a neighbour is added once its top is below 190. In between nothing is asked.
    const bool outside = vertical ? item[0].y > box[1].y + gap : item[3].x < box[0].x - gap;
    if (outside && !Raise(onRemoveHead)) return;
    const bool room = vertical ? item[1].y + gap < box[1].y : item[0].x - gap > box[0].x;
    if (room && !Raise(onAddHead)) return;
  }
  if (IsLast()) {
    engine::Vector3 ends[4];
    content->GetWorldCorners(ends);
    const bool room = vertical ? item[0].y - gap > box[0].y : item[3].x + gap < box[3].x;
    // With the view's bottom at 0, a content bottom of -0.005 still counts as reached.
    const bool atEnd = vertical ? ends[0].y >= box[0].y - END_SLACK : ends[3].x <= box[3].x + END_SLACK;
    if ((room || atEnd) && !Raise(onAddLast)) return;
    const bool outside = vertical ? item[1].y < box[0].y - gap : item[0].x > box[3].x + gap;
    if (outside) Raise(onRemoveLast);
  }
}

const engine::TypeInfo& Reflect(engine::TypeTag<LoopScrollViewType>) {
  static const engine::TypeInfo& type = engine::EnumBuilder<LoopScrollViewType>("LoopScrollViewType")
                                            .Entry("Horizontal", LoopScrollViewType::Horizontal)
                                            .Entry("Vertical", LoopScrollViewType::Vertical)
                                            .Register();
  return type;
}

const engine::TypeInfo& Reflect(engine::TypeTag<LoopItem>) {
  // Only the axis is registered as a field; callbacks, spacing and content have to be set in code.
  static const engine::TypeInfo& type = engine::TypeBuilder<LoopItem>("LoopItem")
                                            .Base<engine::Behaviour>()
                                            .Field("scrollViewType", &LoopItem::scrollViewType)
                                            .Register();
  return type;
}
