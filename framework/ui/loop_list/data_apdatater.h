#pragma once
// DataApdatater: the default data window of a loop scroll list. The window is a run of
// allData held as a pair of indices, so equal data items are told apart by their place and
// never make the list jump back to an earlier copy. The window never shrinks below one item.
// Main thread only.

#include <cstddef>
#include <span>
#include <vector>

#include "framework/ui/loop_list/loop_data.h"

class DataApdatater : public ILoopDataAdpater {
 public:
  // Every data item, in display order. Null entries given to InitData or AddData are dropped
  // with an error naming their index.
  std::vector<LoopDataRef> allData;

  void InitData(std::span<const LoopDataRef> datas) override;
  void AddData(std::span<const LoopDataRef> datas) override;
  void InitData(const std::vector<LoopDataRef>& datas) { InitData(std::span<const LoopDataRef>(datas)); }
  void AddData(const std::vector<LoopDataRef>& datas) { AddData(std::span<const LoopDataRef>(datas)); }
  LoopDataRef GetHeaderData() override;
  bool RemoveHeaderData() override;
  LoopDataRef GetLastData() override;
  bool RemoveLastData() override;

  // The items shown now, in display order: allData[WindowBegin(), WindowEnd()).
  std::span<const LoopDataRef> currentShowData() const;
  size_t WindowBegin() const { return m_begin; }
  size_t WindowEnd() const { return m_end; }

 private:
  void Append(std::span<const LoopDataRef> datas);

  size_t m_begin = 0;
  size_t m_end = 0;
};
