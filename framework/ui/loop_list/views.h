#pragma once
// Views: a loop scroll list. It shows an arbitrarily long list of data items along one axis of
// the scroll rect on its own scene object, with only as many item objects as the view needs.
// Items that leave the view are deactivated into a pool (the inactive children of the
// content) and reused; new ones are cloned from childItemPrefab only when the pool is empty.
// The list never scrolls by itself: each item's LoopItem asks it, once per frame, to add or
// remove an item at the head or the tail.
//
// Expected scene: the scroll rect's object carries Views and a component implementing
// ISetLoopDataItem (and, optionally, one implementing ILoopDataAdpater; a DataApdatater is
// used otherwise); its child "Viewport/Content" carries a grid layout group and a content size
// fitter. The grid's cell size plus spacing is the step between items. For 0.1 s after
// InitData the grid and the fitter place the first items and size the content; after that the
// list positions every item and grows the content at the tail itself.
//
// Set-up runs in Awake and throws (with the fixed text) when the scene is not as expected; the
// list then refuses InitData and AddData with an error. Item objects are never destroyed by
// the list. Components found through the scene are kept as Refs; a dead one counts as unset.
// Main thread only.

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/loop_list/data_apdatater.h"
#include "framework/ui/loop_list/loop_data.h"

class LoopItem;

class Views : public engine::Behaviour {
 public:
  // Raised when the tail asks for more data and none is left (on every such frame).
  std::function<void()> onMoveDataEnd;
  // What new items are cloned from (a live object, usually kept inactive).
  engine::Ref<engine::SceneObject> childItemPrefab;
  LoopScrollViewType scrollViewType = LoopScrollViewType::Vertical;
  engine::Ref<engine::ui::GridLayoutGroup> contentGridLayout;
  engine::Ref<engine::ui::ContentSizeFitter> contentSizeFitter;
  engine::Ref<engine::ui::RectTransform> content;

  // The data window and the item filler in use; null when none (or theirs is dead).
  ILoopDataAdpater* dataApdataters() const;
  ISetLoopDataItem* setLoopDataItem() const;

  // (Re)starts the list with `datas`; a non-null `childItem` replaces childItemPrefab for items
  // created from now on. Refused with an error (nothing changes) when the step between items
  // along the list's axis is not positive.
  void InitData(std::span<const LoopDataRef> datas, engine::SceneObject* childItem = nullptr);
  // Appends to the window's data; the tail shows it from the next frame on. A list that shows
  // nothing (it started empty) starts again from the head.
  void AddData(std::span<const LoopDataRef> datas);

  // Ends the start-up: the list alone places items and sizes the content from now on.
  void OnEnableFalseGrid();

  // The handlers every created item's requests reach.
  void OnAddHead();
  void OnRemoveHead();
  void OnAddLast();
  void OnRemoveLast();

  // Active children of the content (the items shown now), and all of its children.
  int ActiveItemCount() const;
  int ItemCount() const;

 protected:
  void Awake() override;

 private:
  void Init();
  void HideAllChild();
  engine::ui::RectTransform* FindFirst() const;
  engine::ui::RectTransform* FindLast() const;
  // True when GetChildItem can give an item; otherwise logs (once per start) and is false.
  bool CanTakeItem();
  engine::ui::RectTransform* GetChildItem();
  bool IsNeedAddConnetHeight(const engine::ui::RectTransform& item) const;
  // Grows the content at the tail so that it ends where `item` ends.
  void GrowContentTo(const engine::ui::RectTransform& item);
  // Enables the layout helpers, shows the first data item and schedules their end.
  void StartUp();
  void Fill(engine::ui::RectTransform& item, const LoopDataRef& data);
  engine::Vector2 Step() const;
  void WarnAboutForeignChildren() const;

  std::unique_ptr<DataApdatater> m_defaultAdapter;
  engine::Ref<engine::Component> m_adapterComponent;
  ILoopDataAdpater* m_adapter = nullptr;
  engine::Ref<engine::Component> m_fillerComponent;
  ISetLoopDataItem* m_filler = nullptr;
  bool m_ready = false;
  bool m_reportedNoItem = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<Views>);
