/*
 * Keeps the shown items as the half-open range from m_begin to m_end over allData. The Get calls
 * move one index outwards and return the item taken in; the Remove calls move it inwards.
 * Appending leaves the range valid because earlier items keep their places.
 */
#include "framework/ui/loop_list/data_apdatater.h"

#include <string>

#include "framework/core/game_logger.h"

void DataApdatater::Append(std::span<const LoopDataRef> datas) {
  allData.reserve(allData.size() + datas.size());
  for (size_t i = 0; i < datas.size(); ++i) {
    // A null item would read as "no more data" and end the list early.
    if (!datas[i]) {
      GameLogger::LogError("DataApdatater: null data item dropped at index " + std::to_string(i));
      continue;
    }
    allData.push_back(datas[i]);
  }
}

void DataApdatater::InitData(std::span<const LoopDataRef> datas) {
  allData.clear();
  m_begin = m_end = 0;
  Append(datas);
}

void DataApdatater::AddData(std::span<const LoopDataRef> datas) { Append(datas); }

LoopDataRef DataApdatater::GetHeaderData() {
  if (allData.empty()) return nullptr;
  // An empty window has no edge to extend, so either Get call opens it on the first item.
  if (m_begin == m_end) {
    m_begin = 0;
    m_end = 1;
    return allData.front();
  }
  if (m_begin == 0) return nullptr;
  return allData[--m_begin];
}

LoopDataRef DataApdatater::GetLastData() {
  if (allData.empty()) return nullptr;
  if (m_begin == m_end) {
    m_begin = 0;
    m_end = 1;
    return allData.front();
  }
  if (m_end == allData.size()) return nullptr;
  // m_end is one past the last shown item, so its old value is the index of the new one.
  return allData[m_end++];
}

bool DataApdatater::RemoveHeaderData() {
  if (m_end - m_begin < 2) return false;
  ++m_begin;
  return true;
}

bool DataApdatater::RemoveLastData() {
  if (m_end - m_begin < 2) return false;
  --m_end;
  return true;
}

std::span<const LoopDataRef> DataApdatater::currentShowData() const {
  return std::span<const LoopDataRef>(allData).subspan(m_begin, m_end - m_begin);
}
