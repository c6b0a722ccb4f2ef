/*
 * Puts the UI component types into the engine's type registry with a single call, so that text
 * such as "engine.ui.Image" in a template can be turned into a component.
 */
#include "engine/ui/ui_types.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine::ui {

void RegisterUiTypes() {
  // A new component type belongs in this list; until it is registered, a template that names it
  // cannot be instantiated.
  RegisterTypes<RectTransform, Canvas, CanvasScaler, CanvasGroup, Graphic, Image, RawImage, Text, RectMask2D, BaseRaycaster,
                GraphicRaycaster, EventSystem, Selectable, Button, Toggle, Slider, Dropdown, InputField, ScrollRect,
                GridLayoutGroup, ContentSizeFitter, SpriteRenderer>();
}

}  // namespace engine::ui
