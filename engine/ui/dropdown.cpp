/*
 * Keeps a selected index into a list of options, mirrors it in a caption, and builds a temporary
 * list for picking another. Show puts a blocker and a copy of the template under the root canvas
 * and fills the copy with one toggle per option. A toggle leads to Choose, which sets the value
 * and then hides the list; the blocker leads straight to Hide. The two Refs to the open parts are
 * the only record that the list is open.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/object_template.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/toggle.h"

namespace engine::ui {

// With 3 options a value of 7 becomes 2, and without options it is 0. The value and caption are
// updated before the event, so listeners already see the new state.
void Dropdown::Set(int value, bool notify) {
  const int count = static_cast<int>(options.size());
  value = count == 0 ? 0 : std::clamp(value, 0, count - 1);
  if (value == m_value) return;
  m_value = value;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(m_value);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) options.push_back({text, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& added) {
  options.insert(options.end(), added.begin(), added.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Reset directly, so clearing does not raise onValueChanged even when the index changes.
  m_value = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The options are a public list and may have shrunk below the stored index; the caption is then
  // blanked instead of reading past the end.
  const OptionData* shown = m_value < static_cast<int>(options.size()) ? &options[static_cast<size_t>(m_value)] : nullptr;
  if (Text* caption = captionText.Get()) caption->SetText(shown ? shown->text : std::string());
  if (Image* image = captionImage.Get()) {
    image->sprite = shown ? shown->image : nullptr;
    // Without a sprite the image is switched off, so no plain rectangle is drawn in its place.
    image->SetEnabled(image->sprite != nullptr);
  }
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left && IsInteractable()) Show();
}

void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  RectTransform* prototypeRoot = listTemplate.Get();
  Canvas* canvas = FindCanvas(GetSceneObject());
  if (prototypeRoot == nullptr || canvas == nullptr) {
    Log::Error("Dropdown has no list template or no canvas", GetSceneObject()->Path());
    return;
  }
  Transform* top = canvas->RootCanvas()->GetTransform();
  // The listeners below hold this Ref rather than a raw pointer, so a click after the dropdown is
  // gone finds null and does nothing.
  const Ref<Dropdown> self(this);

  // The blocker covers the whole canvas under the list and closes it.
  SceneObject* blocker = SceneObject::Create("Blocker", top);
  auto* blockerRect = blocker->AddComponent<RectTransform>();
  blockerRect->SetAnchorMin({0, 0});
  blockerRect->SetAnchorMax({1, 1});
  blockerRect->SetSizeDelta({0, 0});
  // Invisible, but it gives the button a graphic for the pointer to hit.
  blocker->AddComponent<Image>()->color = Color::Clear();
  blocker->AddComponent<Button>()->onClick.AddListener([self] {
    if (Dropdown* d = self.Get()) d->Hide();
  });
  // Stored before the list is made, so that Hide in the failure branch can remove the blocker.
  m_blocker = blocker;

  // Copied beside the template first, so it takes the same place before it is moved to the top.
  auto made = Instantiate(*prototypeRoot->GetSceneObject(), prototypeRoot->Parent());
  if (!made) {
    Log::Error("Dropdown list: " + made.Error(), GetSceneObject()->Path());
    Hide();
    return;
  }
  SceneObject* list = *made;
  list->SetName("Dropdown List");
  // Moved to the top keeping its place on screen, so it paints over everything.
  list->GetTransform()->SetParent(top, true);
  list->SetActive(true);
  m_list = list;

  Toggle* prototype = list->GetComponentInChildren<Toggle>(true);
  if (prototype == nullptr) return;
  SceneObject* item = prototype->GetSceneObject();
  // Copies are made from the item while it is intact; it is itself hidden only after the loop.
  for (size_t i = 0; i < options.size(); ++i) {
    auto copy = Instantiate(*item, item->GetTransform()->Parent());
    if (!copy) continue;
    SceneObject* entry = *copy;
    entry->SetName("Item " + std::to_string(i) + ": " + options[i].text);
    entry->SetActive(true);
    if (Text* label = entry->GetComponentInChildren<Text>(true)) label->SetText(options[i].text);
    Toggle* toggle = entry->GetComponent<Toggle>();
    // Set silently and before the listener is added, so marking the current option does not count
    // as a choice.
    toggle->SetIsOnWithoutNotify(static_cast<int>(i) == m_value);
    // The new state is ignored: pressing the current option turns its toggle off, and that still
    // closes the list, with the value unchanged.
    toggle->onValueChanged.AddListener([self, i](bool) {
      if (Dropdown* d = self.Get()) d->Choose(static_cast<int>(i));
    });
  }
  item->SetActive(false);
}

void Dropdown::Choose(int index) {
  // Listeners of onValueChanged run inside this call, while the list is still open.
  SetValue(index);
  Hide();
}

void Dropdown::Hide() {
  for (Ref<SceneObject>* part : {&m_list, &m_blocker}) {
    if (SceneObject* o = part->Get()) {
      // Deactivated first, so the part disappears at once and does not depend on when Destroy
      // takes effect.
      o->SetActive(false);
      Destroy(o);
    }
    *part = nullptr;
  }
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list and blocker hang under the root canvas, not under the dropdown, so disabling it would
  // not take them along.
  Hide();
}

// Only the text is registered; option images are not visible to reflection.
const TypeInfo& Reflect(TypeTag<Dropdown::OptionData>) {
  static const TypeInfo& type =
      TypeBuilder<Dropdown::OptionData>("engine.ui.Dropdown.OptionData").Field("text", &Dropdown::OptionData::text).Register();
  return type;
}

// The value property goes through SetValue, so a write by reflection is clamped and notifies like
// any other.
const TypeInfo& Reflect(TypeTag<Dropdown>) {
  static const TypeInfo& type = TypeBuilder<Dropdown>("engine.ui.Dropdown")
                                    .Base<Selectable>()
                                    .Field("options", &Dropdown::options)
                                    .Field("captionText", &Dropdown::captionText)
                                    .Field("captionImage", &Dropdown::captionImage)
                                    .Field("template", &Dropdown::listTemplate)
                                    .Property("value", &Dropdown::Value, &Dropdown::SetValue)
                                    .Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify)
                                    .Method("RefreshShownValue", &Dropdown::RefreshShownValue)
                                    .Method("Show", &Dropdown::Show)
                                    .Method("Hide", &Dropdown::Hide)
                                    .Register();
  return type;
}

}  // namespace engine::ui
