#pragma once
// What a loop scroll list shows and how it is filled: the list's axis, the opaque data items,
// the data window that decides which of them are shown (ILoopDataAdpater) and the item filler
// (ISetLoopDataItem). A component on the list's own scene object may implement either
// interface; the list finds it there. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

enum class LoopScrollViewType : int32_t { Horizontal = 0, Vertical = 1 };

const engine::TypeInfo& Reflect(engine::TypeTag<LoopScrollViewType>);

// Base of every data item; only the item filler looks inside (with a dynamic cast).
class LoopData {
 public:
  virtual ~LoopData() = default;
};

// A data item, shared between the caller, the data window and the filler. Null is "no item".
using LoopDataRef = std::shared_ptr<LoopData>;

class ILoopDataAdpater {
 public:
  virtual ~ILoopDataAdpater() = default;
  // Replaces all data and empties the window.
  virtual void InitData(std::span<const LoopDataRef> datas) = 0;
  // Appends data; the window is unchanged.
  virtual void AddData(std::span<const LoopDataRef> datas) = 0;
  // Extends the window by one item at the front and returns it; null when nothing precedes it.
  virtual LoopDataRef GetHeaderData() = 0;
  // Shrinks the window at the front; false when that is not allowed.
  virtual bool RemoveHeaderData() = 0;
  // Extends the window by one item at the back and returns it; null when nothing follows it.
  virtual LoopDataRef GetLastData() = 0;
  virtual bool RemoveLastData() = 0;
};

class ISetLoopDataItem {
 public:
  virtual ~ISetLoopDataItem() = default;
  // Fills `item` for `data`; called every time an item is taken for a data item, pooled or new.
  virtual void SetData(engine::SceneObject& item, const LoopDataRef& data) = 0;
};

// A sample data record.
class LoopDataItem : public LoopData {
 public:
  explicit LoopDataItem(int32_t id) : id(id) {}
  LoopDataItem(int32_t id, std::string sprite, std::string name)
      : id(id), sprite(std::move(sprite)), name(std::move(name)) {}

  int32_t id = 0;
  std::string sprite;  // the sprite's name
  std::string name;
};
