#pragma once
// LoopItem: the listener a loop scroll list puts on every item it creates. Once per frame it
// compares the item's world corners with those of the nearest scroll rect above it and, when
// the item is the first or last active child of the content, asks the list to add or remove an
// item at that edge (one request per edge per frame at most, so the view fills one item per
// edge per frame).
//
// An add is asked when the neighbour, one spacing beyond this item, would be in view, and a
// remove only when this item lies more than one spacing out of view, so an item never enters
// and leaves on alternate frames. The tail also asks for an item when the view reaches the
// content's end, since a clamped scroll rect cannot move the content any further by itself.
// The check stops when a request disables, destroys or moves this item, and an item moved out
// of its content no longer asks anything. Main thread only.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/loop_list/loop_data.h"

class LoopItem : public engine::Behaviour {
 public:
  engine::Ref<engine::ui::RectTransform> rect;      // the item's own rect
  engine::Ref<engine::ui::RectTransform> viewRect;  // the nearest ancestor scroll rect's rect
  engine::Vector3 rectTransform[4];                 // item world corners, refilled each frame
  engine::Vector3 viewTransfoem[4];                 // view world corners, refilled each frame
  std::function<void()> onAddHead, onRemoveHead, onAddLast, onRemoveLast;
  LoopScrollViewType scrollViewType = LoopScrollViewType::Vertical;

  void SetLoopScrollViewType(LoopScrollViewType type) { scrollViewType = type; }
  // The spacing between neighbours in the content's units, and the content the item serves.
  void SetNeighbourSpacing(engine::Vector2 spacing) { m_spacing = spacing; }
  void SetContent(engine::ui::RectTransform* content) { m_content = content; }

  // The first / last child of the parent in sibling order whose object is active is this one.
  bool IsFirst() const;
  bool IsLast() const;
  void LinstenerCorners();

 protected:
  void Awake() override;
  void Update() override { LinstenerCorners(); }
  void OnDisable() override { ++m_disableCount; }

 private:
  // Calls a copy of `callback`; false when the check must stop (see the header comment).
  bool Raise(const std::function<void()>& callback);
  // The spacing along the list's axis in world units.
  float WorldSpacing() const;

  engine::Vector2 m_spacing{};
  engine::Ref<engine::ui::RectTransform> m_content;
  unsigned m_disableCount = 0;
};

const engine::TypeInfo& Reflect(engine::TypeTag<LoopItem>);
