#pragma once
// ContentSizeFitter: sizes its own rect to the minimum or preferred size of the layout
// elements beside it (a grid's cells, a label's text), per axis. Main thread only.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/layout.h"

namespace engine::ui {

class ContentSizeFitter : public Behaviour, public ILayoutController {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override { Fit(RectAxis::Horizontal, horizontalFit); }
  void SetLayoutVertical() override { Fit(RectAxis::Vertical, verticalFit); }
  bool IsSelfController() const override { return true; }

 private:
  void Fit(RectAxis axis, FitMode mode);
};

const TypeInfo& Reflect(TypeTag<ContentSizeFitter::FitMode>);
const TypeInfo& Reflect(TypeTag<ContentSizeFitter>);

}  // namespace engine::ui
