#pragma once
// Dropdown: a choice of one option by index. A click opens the list, built from `listTemplate`
// (a usually inactive child whose first toggle is the item prototype, with a Text label
// inside): one item per option, above a full-screen blocker that closes the list when pressed.
// Choosing an item sets the value and closes the list. SetValue clamps to the options and
// notifies only on change; SetValueWithoutNotify is silent. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<const Sprite> image;
  };

  std::vector<OptionData> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  Ref<RectTransform> listTemplate;
  UIEvent<int> onValueChanged;

  int Value() const { return m_value; }
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }

  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& added);
  void ClearOptions();
  // Shows the current option in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return m_list != nullptr; }
  // The open list's root, or null.
  SceneObject* List() const { return m_list.Get(); }

  void OnPointerClick(PointerEventData& eventData) override;

 protected:
  void OnEnable() override { RefreshShownValue(); }
  void OnDisable() override;

 private:
  void Set(int value, bool notify);
  void Choose(int index);

  int m_value = 0;
  Ref<SceneObject> m_list;
  Ref<SceneObject> m_blocker;
};

const TypeInfo& Reflect(TypeTag<Dropdown::OptionData>);
const TypeInfo& Reflect(TypeTag<Dropdown>);

}  // namespace engine::ui
