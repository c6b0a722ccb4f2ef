/*
 * Resizes the component's own rect to what its layout elements ask for. The horizontal and
 * vertical layout callbacks both end in one helper, which takes the axis and that axis's mode,
 * measures through LayoutUtility and writes the size back. The axes are independent, so one can be
 * fitted while the other is left alone.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/core/reflection_builder.h"

namespace engine::ui {

void ContentSizeFitter::Fit(RectAxis axis, FitMode mode) {
  // Returning before any write keeps the size set by hand or by another controller.
  if (mode == FitMode::Unconstrained) return;
  auto* rect = dynamic_cast<RectTransform*>(GetTransform());
  if (rect == nullptr) return;
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                              : LayoutUtility::GetPreferredSize(*rect, axis);
  // Sets the resulting size rather than the size delta, so stretched anchors do not add to it.
  rect->SetSizeWithCurrentAnchors(axis, size);
}

const TypeInfo& Reflect(TypeTag<ContentSizeFitter::FitMode>) {
  static const TypeInfo& type = EnumBuilder<ContentSizeFitter::FitMode>("engine.ui.ContentSizeFitter.FitMode")
                                    .Entry("Unconstrained", ContentSizeFitter::FitMode::Unconstrained)
                                    .Entry("MinSize", ContentSizeFitter::FitMode::MinSize)
                                    .Entry("PreferredSize", ContentSizeFitter::FitMode::PreferredSize)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<ContentSizeFitter>) {
  static const TypeInfo& type = TypeBuilder<ContentSizeFitter>("engine.ui.ContentSizeFitter")
                                    .Base<Behaviour>()
                                    .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
                                    .Field("verticalFit", &ContentSizeFitter::verticalFit)
                                    .Register();
  return type;
}

}  // namespace engine::ui
