#pragma once
// A loop scroll list on a UI harness in one call, for tests, the benchmark and the sample
// screen: a scroll rect "List" with "Viewport" (clipping) and "Content" (a one-row or
// one-column grid with a content size fitter), an inactive item template "Item" with "BG" and
// "BG/TitleText", and a filler that records what it is asked and writes the data's id (or
// name) into the title. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/ui_harness.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "framework/ui/loop_list/views.h"

namespace loop_list_testing {

class RecordingFiller : public engine::Behaviour, public ISetLoopDataItem {
 public:
  struct Fill {
    std::string item;
    int32_t id;
  };
  std::vector<Fill> fills;
  // Runs after each fill is recorded (to restart the list or destroy objects inside a call).
  std::function<void(engine::SceneObject&, const LoopDataRef&)> onSetData;

  void SetData(engine::SceneObject& item, const LoopDataRef& data) override {
    const auto* record = dynamic_cast<const LoopDataItem*>(data.get());
    const int32_t id = record ? record->id : -1;
    fills.push_back({item.Path(), id});
    if (engine::Transform* title = item.GetTransform()->Find("BG/TitleText"))
      if (auto* text = title->GetComponent<engine::ui::Text>())
        text->SetText(record && !record->name.empty() ? record->name : std::to_string(id));
    if (onSetData) onSetData(item, data);
  }
};

struct ListOptions {
  engine::ui::Rect view{50, 50, 200, 200};  // bottom-left corner and size, canvas units
  LoopScrollViewType axis = LoopScrollViewType::Vertical;
  engine::Vector2 cellSize{200, 50};
  engine::Vector2 spacing{0, 0};
  engine::ui::ScrollRect::MovementType movement = engine::ui::ScrollRect::MovementType::Clamped;
  bool inertia = false;
};

struct LoopList {
  engine::ui::ScrollRect* scroll = nullptr;
  Views* views = nullptr;
  RecordingFiller* filler = nullptr;
  engine::SceneObject* itemTemplate = nullptr;
  engine::ui::RectTransform* content = nullptr;
};

inline LoopList BuildLoopList(engine::testing::UiHarness& ui, const ListOptions& options = {}) {
  using namespace engine;
  const bool vertical = options.axis == LoopScrollViewType::Vertical;
  LoopList list;
  ui::Image& background = ui.AddImage("List", options.view, nullptr, Color{0.16f, 0.18f, 0.22f, 1});
  ui::RectTransform& viewport = ui.AddRect("Viewport", {0, 0, options.view.width, options.view.height},
                                           background.GetRectTransform());
  viewport.GetSceneObject()->AddComponent<ui::RectMask2D>();
  ui::RectTransform& content = ui.AddRect("Content", {0, 0, 0, 0}, &viewport);
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({0, 1});
  content.SetPivot({0, 1});
  content.SetAnchoredPosition({0, 0});
  content.SetSizeDelta(vertical ? Vector2{options.view.width, 0} : Vector2{0, options.view.height});
  auto* grid = content.GetSceneObject()->AddComponent<ui::GridLayoutGroup>();
  grid->cellSize = options.cellSize;
  grid->spacing = options.spacing;
  grid->constraint = vertical ? ui::GridLayoutGroup::Constraint::FixedColumnCount
                              : ui::GridLayoutGroup::Constraint::FixedRowCount;
  grid->constraintCount = 1;
  auto* fitter = content.GetSceneObject()->AddComponent<ui::ContentSizeFitter>();
  (vertical ? fitter->verticalFit : fitter->horizontalFit) = ui::ContentSizeFitter::FitMode::PreferredSize;

  list.scroll = background.GetSceneObject()->AddComponent<ui::ScrollRect>();
  list.scroll->content = &content;
  list.scroll->viewport = &viewport;
  list.scroll->horizontal = !vertical;
  list.scroll->vertical = vertical;
  list.scroll->movementType = options.movement;
  list.scroll->inertia = options.inertia;

  ui::Image& item = ui.AddImage("Item", {0, 0, options.cellSize.x, options.cellSize.y}, nullptr,
                                Color{0.93f, 0.9f, 0.82f, 1});
  ui::Image& bg = ui.AddImage("BG", {2, 2, options.cellSize.x - 4, options.cellSize.y - 4}, item.GetRectTransform(),
                              Color{0.3f, 0.42f, 0.6f, 1});
  auto& title = ui.Add<ui::Text>("TitleText", {4, 0, options.cellSize.x - 12, options.cellSize.y - 4},
                                 bg.GetRectTransform());
  title.fontSize = 18;
  title.alignment = ui::TextAnchor::MiddleLeft;
  title.raycastTarget = false;
  item.GetSceneObject()->SetActive(false);
  list.itemTemplate = item.GetSceneObject();

  list.filler = background.GetSceneObject()->AddComponent<RecordingFiller>();
  list.views = background.GetSceneObject()->AddComponent<Views>();
  list.views->scrollViewType = options.axis;
  list.views->childItemPrefab = list.itemTemplate;
  list.content = &content;
  return list;
}

// Data items with ids first .. first + count - 1.
inline std::vector<LoopDataRef> Items(int count, int first = 0) {
  std::vector<LoopDataRef> items;
  for (int i = 0; i < count; ++i) items.push_back(std::make_shared<LoopDataItem>(first + i));
  return items;
}

}  // namespace loop_list_testing
