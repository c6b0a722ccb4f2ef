/*
 * Measures and arranges a tree of rects in one pass. The active rects are gathered once, parents
 * before children; walking that list backwards lets elements report their inputs from the leaves
 * up, and walking it forwards lets controllers set sizes from the root down. Both walks finish for
 * the horizontal axis before the vertical one starts. The size queries read what the elements last
 * calculated.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine::ui {

namespace {

// Components that are not Behaviours have no enabled state, so being alive is enough for them.
bool Usable(Component& c) {
  if (!c.IsAlive()) return false;
  auto* b = dynamic_cast<Behaviour*>(&c);
  return b == nullptr || b->IsActiveAndEnabled();
}

template <class Visit>
void ForEachElement(const RectTransform& rect, Visit visit) {
  SceneObject* object = rect.GetSceneObject();
  for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
    Component* c = object->ComponentAt(i);
    if (auto* element = dynamic_cast<ILayoutElement*>(c); element && Usable(*c)) visit(*element);
  }
}

// An inactive object hides its whole subtree, and a child without a RectTransform ends its branch,
// even if rects lie below it.
void CollectPreOrder(RectTransform& node, std::vector<RectTransform*>& out) {
  if (!node.GetSceneObject()->ActiveInHierarchy()) return;
  out.push_back(&node);
  for (int i = 0, n = node.ChildCount(); i < n; ++i)
    if (auto* child = dynamic_cast<RectTransform*>(node.GetChild(i))) CollectPreOrder(*child, out);
}

void CalculateInputs(const std::vector<RectTransform*>& nodes, bool horizontal) {
  // Reversed pre-order puts every child ahead of its parent, so a parent can build on its
  // children's results.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    ForEachElement(**it, [&](ILayoutElement& e) {
      if (horizontal) {
        e.CalculateLayoutInputHorizontal();
      } else {
        e.CalculateLayoutInputVertical();
      }
    });
  }
}

void SetLayouts(const std::vector<RectTransform*>& nodes, bool horizontal) {
  std::vector<ILayoutController*> controllers;
  for (RectTransform* rect : nodes) {
    controllers.clear();
    SceneObject* object = rect->GetSceneObject();
    for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
      Component* c = object->ComponentAt(i);
      if (auto* controller = dynamic_cast<ILayoutController*>(c); controller && Usable(*c)) controllers.push_back(controller);
    }
    // A fitter must size the rect before a group on the same object places children in it. The
    // stable partition keeps component order within each kind.
    std::stable_partition(controllers.begin(), controllers.end(),
                          [](const ILayoutController* c) { return c->IsSelfController(); });
    for (ILayoutController* controller : controllers) {
      if (horizontal) {
        controller->SetLayoutHorizontal();
      } else {
        controller->SetLayoutVertical();
      }
    }
  }
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, RectAxis axis) {
  float size = 0;
  ForEachElement(rect, [&](const ILayoutElement& e) {
    size = std::max(size, axis == RectAxis::Horizontal ? e.MinWidth() : e.MinHeight());
  });
  return size;
}

// An element's minimum also counts as its preferred size: minimum 40 with preferred 30 reads as
// 40.
float LayoutUtility::GetPreferredSize(const RectTransform& rect, RectAxis axis) {
  float size = 0;
  ForEachElement(rect, [&](const ILayoutElement& e) {
    size = std::max(size, axis == RectAxis::Horizontal ? std::max(e.MinWidth(), e.PreferredWidth())
                                                       : std::max(e.MinHeight(), e.PreferredHeight()));
  });
  return size;
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  std::vector<RectTransform*> nodes;
  CollectPreOrder(root, nodes);
  CalculateInputs(nodes, true);
  SetLayouts(nodes, true);
  // Calculated only now because heights can depend on the widths just set, as with a flexible
  // grid's row count.
  CalculateInputs(nodes, false);
  SetLayouts(nodes, false);
}

}  // namespace engine::ui
