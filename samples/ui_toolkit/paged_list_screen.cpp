// A paged banner inside a vertical event list: a sideways flick on the banner turns it to its
// second page, then a slow vertical drag begun on the banner scrolls the list instead.

#include <array>
#include <string>

#include "engine/ui/text.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/paging_test_util.h"
#include "samples/ui_toolkit/screen_kit.h"
#include "samples/ui_toolkit/toolkit_screens.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::testing::UiHarness;
using engine::ui::RectTransform;
using screen_kit::Label;

constexpr float LIST_WIDTH = 448, BANNER_HEIGHT = 220, DOTS_HEIGHT = 34, ROW_HEIGHT = 96;
constexpr int PAGES = 4, ROWS = 10;

void AddBannerPage(UiHarness& ui, RectTransform& page, int index) {
  static const char* const titles[PAGES] = {"新手礼包  Starter Pack", "限时活动  Limited Event", "每日签到  Daily Login",
                                            "公会战  Guild War"};
  static const char* const lines[PAGES] = {"登录即送 100 钻石", "双倍掉落 · 48 小时", "连续 7 天领取英雄", "周六 20:00 开战"};
  Label(ui, "Label", {28, 120, 400, 44}, titles[index], 28, Color::White(), &page, engine::ui::TextAnchor::MiddleLeft);
  Label(ui, "Label", {28, 76, 400, 32}, lines[index], 20, {1, 1, 1, 0.85f}, &page, engine::ui::TextAnchor::MiddleLeft);
  Label(ui, "Label", {332, 16, 84, 28}, std::to_string(index + 1) + " / " + std::to_string(PAGES), 18, {1, 1, 1, 0.7f}, &page, engine::ui::TextAnchor::MiddleRight);
}

void AddRow(UiHarness& ui, RectTransform& content, int index, float top) {
  engine::ui::Image& row = ui.AddImage("Row" + std::to_string(index), {8, top - ROW_HEIGHT + 6, LIST_WIDTH - 16, ROW_HEIGHT - 12},
                                       &content, index % 2 ? Color{0.17f, 0.19f, 0.25f, 1} : Color{0.20f, 0.22f, 0.29f, 1});
  RectTransform* r = row.GetRectTransform();
  ui.AddImage("Icon", {14, 12, 60, 60}, r, paging_test::PageColor(index));
  Label(ui, "Label", {88, 44, 230, 30}, "任务 " + std::to_string(index + 1) + "  Quest " + std::to_string(index + 1), 20, Color::White(), r, engine::ui::TextAnchor::MiddleLeft);
  Label(ui, "Label", {88, 12, 230, 28}, "收集 " + std::to_string(5 * (index + 2)) + " 颗宝石", 16, {0.75f, 0.78f, 0.85f, 1}, r, engine::ui::TextAnchor::MiddleLeft);
  engine::ui::Image& claim = ui.AddImage("Claim", {LIST_WIDTH - 16 - 112, 22, 98, 40}, r, {0.95f, 0.68f, 0.22f, 1});
  Label(ui, "Label", {0, 0, 98, 40}, "领取", 18, {0.2f, 0.12f, 0.02f, 1}, claim.GetRectTransform(), engine::ui::TextAnchor::MiddleCenter);
}

}  // namespace

void PlayPagedList(UiHarness& ui) {
  ui.AddImage("Background", {0, 0, 480, 800}, nullptr, {0.08f, 0.09f, 0.12f, 1});
  engine::ui::Image& header = ui.AddImage("Header", {0, 730, 480, 70}, nullptr, {0.13f, 0.15f, 0.21f, 1});
  Label(ui, "Label", {0, 0, 480, 70}, "活动中心  Events", 26, Color::White(), header.GetRectTransform(), engine::ui::TextAnchor::MiddleCenter);

  // The list: a vertical ScrollRectBase without pages. No inertia, so the picture depends only
  // on the scripted pointer positions.
  RectTransform& frame = ui.AddRect("ListFrame", {16, 16, LIST_WIDTH, 700});
  engine::ui::Image& listView = ui.AddImage("List", {0, 0, LIST_WIDTH, 700}, &frame, {0.11f, 0.12f, 0.16f, 1});
  paging_test::Stretch(*listView.GetRectTransform());
  listView.GetSceneObject()->AddComponent<engine::ui::RectMask2D>();
  auto* list = listView.GetSceneObject()->AddComponent<ScrollRectBase>();
  list->horizontal = false;
  list->inertia = false;
  const float height = BANNER_HEIGHT + DOTS_HEIGHT + ROWS * ROW_HEIGHT + 16;
  RectTransform& content = ui.AddRect("Content", {0, 0, LIST_WIDTH, height}, listView.GetRectTransform());
  content.SetAnchorMin({0, 1});
  content.SetAnchorMax({1, 1});
  content.SetPivot({0.5f, 1});
  content.SetSizeDelta({0, height});
  content.SetAnchoredPosition({0, 0});
  list->content = &content;

  // The banner: a paged ScrollRectBase at the top of the list, routed against it.
  paging_test::Pager banner =
      paging_test::AddPagerView(ui, "Banner", {8, height - 8 - BANNER_HEIGHT, LIST_WIDTH - 16, BANNER_HEIGHT}, PAGES, &content);
  for (int i = 0; i < PAGES; ++i) AddBannerPage(ui, *banner.pages[i], i);
  auto* router = banner.scroll->GetSceneObject()->AddComponent<MainUIScrollRectInsideCtrl>();
  router->anotherScrollRect = list;
  router->thisIsUpAndDown = false;

  std::array<engine::Ref<engine::ui::Image>, PAGES> dots;
  const float dotsY = height - 8 - BANNER_HEIGHT - DOTS_HEIGHT + 11;
  for (int i = 0; i < PAGES; ++i)
    dots[i] = &ui.AddImage("Dot" + std::to_string(i), {LIST_WIDTH / 2 - 46 + 24.0f * i, dotsY, 12, 12}, &content);
  const auto showPage = [dots](int page) {
    for (int i = 0; i < PAGES; ++i)
      if (engine::ui::Image* dot = dots[i].Get()) dot->color = i == page ? Color{1, 1, 1, 1} : Color{0.4f, 0.43f, 0.5f, 1};
  };
  showPage(0);
  banner.scroll->SetEndDragItem(showPage);
  for (int i = 0; i < ROWS; ++i) AddRow(ui, content, i, height - 8 - BANNER_HEIGHT - DOTS_HEIGHT - ROW_HEIGHT * i);

  ui.Step();
  banner.scroll->SetPageGrid(*banner.content, PAGES);
  ui.Step(30);

  // A sideways flick on the banner: 250 px, too short to turn by distance, fast enough by speed.
  ui.Drag({360, 600}, {110, 600}, 8);
  ui.Step(45);
  // A slow drag up, begun on the banner: its first step is vertical, so the list takes it.
  ui.Down(0, {240, 510});
  for (int i = 1; i <= 8; ++i) ui.Move(0, {240, 510 + 12.0f * i});
  ui.Step(5);
  ui.Up(0, {240, 606});
  ui.Step(30);
}
