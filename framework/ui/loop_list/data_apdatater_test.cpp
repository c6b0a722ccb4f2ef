/*
 * Checks the data window by walking it over small lists and comparing ids, both of the items the
 * Get calls return and of the whole window. The helpers turn items into ids, so a failure prints
 * numbers instead of pointers. Items numbers its data upwards from a given first id, which makes
 * an item's id its index plus that first id.
 */
#include "framework/ui/loop_list/data_apdatater.h"

#include <gtest/gtest.h>

#include "framework/ui/loop_list/loop_list_test_util.h"

namespace {

using loop_list_testing::Items;

// Null, the end of the data, reads as -1. An item of another type makes the reference cast throw.
int IdOf(const LoopDataRef& data) { return data ? dynamic_cast<const LoopDataItem&>(*data).id : -1; }

std::vector<int> Window(const DataApdatater& window) {
  std::vector<int> ids;
  for (const LoopDataRef& data : window.currentShowData()) ids.push_back(IdOf(data));
  return ids;
}

TEST(DataApdatater, WindowGrowsAndShrinksAtBothEndsButNeverBelowOneItem) {
  DataApdatater window;
  EXPECT_EQ(window.GetLastData(), nullptr);
  EXPECT_EQ(window.GetHeaderData(), nullptr);
  window.InitData(Items(4, 10));
  EXPECT_EQ(IdOf(window.GetHeaderData()), 10);  // an empty window starts at the head
  EXPECT_EQ(window.GetHeaderData(), nullptr);
  EXPECT_EQ(IdOf(window.GetLastData()), 11);
  EXPECT_EQ(IdOf(window.GetLastData()), 12);
  EXPECT_EQ(IdOf(window.GetLastData()), 13);
  EXPECT_EQ(window.GetLastData(), nullptr);
  EXPECT_EQ(Window(window), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_TRUE(window.RemoveHeaderData());
  EXPECT_TRUE(window.RemoveHeaderData());
  EXPECT_TRUE(window.RemoveLastData());
  // Two steps at the head and one at the tail turn the range 0 to 4 into 2 to 3, which leaves
  // index 2, id 12.
  EXPECT_EQ(Window(window), (std::vector<int>{12}));
  EXPECT_FALSE(window.RemoveHeaderData());
  EXPECT_FALSE(window.RemoveLastData());
  EXPECT_EQ(IdOf(window.GetHeaderData()), 11);
  EXPECT_EQ(Window(window), (std::vector<int>{11, 12}));
}

TEST(DataApdatater, EqualItemsAreToldApartByTheirPlace) {
  const auto a = std::make_shared<LoopDataItem>(1);
  const auto b = std::make_shared<LoopDataItem>(2);
  const auto c = std::make_shared<LoopDataItem>(3);
  DataApdatater window;
  // The same pointer sits at index 0 and 2; a window that searched by pointer would take the
  // second for the first and stop early on the way back.
  window.InitData(std::vector<LoopDataRef>{a, b, a, c});
  std::vector<int> walked;
  while (LoopDataRef data = window.GetLastData()) walked.push_back(IdOf(data));
  EXPECT_EQ(walked, (std::vector<int>{1, 2, 1, 3}));
  // Back from the tail: the second A is followed at the head by B, not by the end of data.
  while (window.RemoveHeaderData()) {
  }
  EXPECT_EQ(Window(window), (std::vector<int>{3}));
  std::vector<int> back;
  while (LoopDataRef data = window.GetHeaderData()) back.push_back(IdOf(data));
  EXPECT_EQ(back, (std::vector<int>{1, 2, 1}));
}

TEST(DataApdatater, AddKeepsTheWindowInitEmptiesItAndNullItemsAreDropped) {
  DataApdatater window;
  window.InitData(Items(2));
  window.GetLastData();
  window.GetLastData();
  // The window already ends at the last item, so the next Get shows whether the appended item, now
  // at index 2, is reached.
  window.AddData(std::vector<LoopDataRef>{nullptr, std::make_shared<LoopDataItem>(7)});
  EXPECT_EQ(window.allData.size(), 3u);
  EXPECT_EQ(Window(window), (std::vector<int>{0, 1}));
  EXPECT_EQ(IdOf(window.GetLastData()), 7);
  window.InitData(Items(1, 5));
  EXPECT_TRUE(window.currentShowData().empty());
  EXPECT_EQ(IdOf(window.GetLastData()), 5);
}

}  // namespace
