#pragma once
// InputField: an editable single-line text. A click focuses it (and selects it in the event
// system); typed text goes to the focused field; Submit ends editing with onSubmit, and losing
// focus any other way (a press elsewhere, DeactivateInputField, disabling) with onEndEdit
// alone. SetText notifies onValueChanged only on change; SetTextWithoutNotify is silent. The
// character limit and content type are applied to typed and set text alike. Main thread only.

#include <string>
#include <string_view>

#include "engine/core/reflection.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

class InputField : public Selectable, public IPointerClickHandler, public IDeselectHandler {
 public:
  enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2 };

  UIEvent<std::string> onValueChanged;
  UIEvent<std::string> onEndEdit;
  UIEvent<std::string> onSubmit;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // in code points; 0 for none

  const std::string& GetText() const { return m_text; }
  void SetText(std::string_view text) { Set(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Set(text, false); }

  bool IsFocused() const { return m_focused; }
  void ActivateInputField();
  // Ends editing: onEndEdit with the text, when it was focused.
  void DeactivateInputField();

  // Typed input while focused: appended as far as the limit and content type allow.
  void AppendText(std::string_view utf8);
  // Removes the last code point.
  void Backspace();
  // onSubmit, then onEndEdit, then the field loses focus.
  void Submit();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnDeselect() override { DeactivateInputField(); }

 protected:
  void OnEnable() override { ShowText(); }
  void OnDisable() override;

 private:
  void Set(std::string_view text, bool notify);
  // `text` cut to what the content type and limit accept.
  std::string Accept(std::string_view text) const;
  void ShowText();

  std::string m_text;
  bool m_focused = false;
};

const TypeInfo& Reflect(TypeTag<InputField::ContentType>);
const TypeInfo& Reflect(TypeTag<InputField>);

}  // namespace engine::ui
