// A root canvas as a draw source: its graphics in hierarchy order, with the clips of the rect
// masks and the alpha of the canvas groups above each.

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_draw.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"

namespace engine::ui {

namespace {

// Depth-first walk in which clip, clipped and alpha go down by value, so what one child adds never
// reaches its siblings. The context is shared instead: each visit overwrites its clip and
// groupAlpha, so they hold for a node only until its children are visited.
struct Walk {
  GraphicDrawContext context;

  void Visit(Transform& node, render::ClipRect clip, bool clipped, float alpha) {
    SceneObject* object = node.GetSceneObject();
    if (!object->ActiveInHierarchy()) return;
    // Several groups on one object apply in turn. With 0.5 inherited, a group of alpha 0.5 gives
    // 0.25, or 0.5 if it ignores its parents.
    for (CanvasGroup* group : object->GetComponents<CanvasGroup>())
      if (group->IsActiveAndEnabled()) alpha = (group->ignoreParentGroups ? 1 : alpha) * Mathf::Clamp01(group->alpha);
    if (RectMask2D* mask = object->GetComponent<RectMask2D>(); mask && mask->IsActiveAndEnabled()) {
      if (const auto* rect = dynamic_cast<const RectTransform*>(&node)) {
        render::ClipRect own = GraphicDrawContext::Bounds(context.Corners(*rect));
        if (clipped) {
          own = {std::max(own.xMin, clip.xMin), std::max(own.yMin, clip.yMin), std::min(own.xMax, clip.xMax),
                 std::min(own.yMax, clip.yMax)};
          // Masks that do not overlap would give an inverted rect. A mask over x 0..10 inside a
          // clip of 20..30 intersects to 20..10, and this makes it the empty 20..20.
          own.xMax = std::max(own.xMax, own.xMin);
          own.yMax = std::max(own.yMax, own.yMin);
        }
        clip = own;
        clipped = true;
      }
    }
    context.clip = clipped ? context.list->AddClipRect(clip) : render::NO_CLIP;
    context.groupAlpha = alpha;
    for (Graphic* graphic : object->GetComponents<Graphic>())
      if (graphic->IsActiveAndEnabled()) graphic->AppendQuads(context);
    // Children come after the node's own graphics, so they are appended later than their parent's
    // quads.
    for (int i = 0, n = node.ChildCount(); i < n; ++i) Visit(*node.GetChild(i), clip, clipped, alpha);
  }
};

}  // namespace

bool Canvas::DrawsIn(const render::RenderPass& pass) const {
  const render::Camera* camera = EventCamera();
  if (pass.camera != camera) return false;
  // Without a camera the culling mask is not consulted. The & 31 keeps the shift within the 32
  // bits of the mask.
  return camera == nullptr || (pass.cullingMask & (1u << static_cast<unsigned>(GetSceneObject()->Layer() & 31))) != 0;
}

void Canvas::AppendQuads(const render::RenderPass& pass, render::DrawList& list) {
  if (!IsActiveAndEnabled() || !IsRootCanvas() || !DrawsIn(pass)) return;
  RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return;
  // A render outside the frame loop (a test, a screenshot) still sees placed and laid-out rects.
  UpdateRootRect();
  // Layout has to settle before the walk reads any corners.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  Walk walk;
  walk.context.list = &list;
  walk.context.camera = EventCamera();
  // The scale is measured by mapping two points one local unit apart: if they land at x 400 and
  // 402, there are 2 pixels per unit.
  const Vector2 origin = walk.context.ToTarget(rect->Position());
  const Vector2 unitX = walk.context.ToTarget(rect->TransformPoint({1, 0, 0}));
  walk.context.pixelsPerUnit = unitX.x - origin.x;
  walk.context.space = list.AddSpace({origin, walk.context.pixelsPerUnit});
  walk.Visit(*rect, {}, false, 1);
}

}  // namespace engine::ui
