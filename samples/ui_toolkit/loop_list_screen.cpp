// The loop list sample: a leaderboard of 1,000 players in a loop scroll list, dragged part of
// the way down by a few finger strokes. Only the rows in view (and one waiting past the edge)
// exist as objects.

#include <string>

#include "engine/testing/ui_harness.h"
#include "engine/ui/text.h"
#include "framework/ui/loop_list/loop_list_test_util.h"

void PlayLoopList(engine::testing::UiHarness& ui) {
  using namespace engine;
  ui.AddImage("Backdrop", {0, 0, 540, 720}, nullptr, Color{0.08f, 0.1f, 0.16f, 1});
  ui::Image& bar = ui.AddImage("TitleBar", {0, 650, 540, 70}, nullptr, Color{0.75f, 0.55f, 0.18f, 1});
  auto& title = ui.Add<ui::Text>("Title", {0, 0, 540, 70}, bar.GetRectTransform());
  title.SetText("排行榜 Leaderboard");
  title.fontSize = 30;
  title.alignment = ui::TextAnchor::MiddleCenter;
  auto& footer = ui.Add<ui::Text>("Footer", {0, 8, 540, 40});
  footer.SetText("1,000 名玩家 · 1,000 players");
  footer.fontSize = 18;
  footer.alignment = ui::TextAnchor::MiddleCenter;
  footer.color = Color{0.7f, 0.75f, 0.85f, 1};

  loop_list_testing::ListOptions options;
  options.view = {20, 56, 500, 584};
  options.cellSize = {500, 64};
  options.spacing = {0, 8};
  loop_list_testing::LoopList list = loop_list_testing::BuildLoopList(ui, options);
  std::vector<LoopDataRef> players;
  for (int i = 0; i < 1000; ++i)
    players.push_back(std::make_shared<LoopDataItem>(
        i, "", "第 " + std::to_string(i + 1) + " 名   Player " + std::to_string(1000 - i) + "   " +
                   std::to_string(99999 - i * 37) + " 分"));
  list.views->InitData(players);
  ui.Step(10);
  for (int stroke = 0; stroke < 9; ++stroke) ui.Drag({270, 120}, {270, 560}, 16);
  ui.Step(5);
}
