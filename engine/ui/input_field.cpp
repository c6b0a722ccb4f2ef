/*
 * Keeps an editable text within its content type and length limit, and tracks whether it is being
 * edited. Typed, deleted and assigned text all pass through Set, which filters the whole new
 * string, stores it, refreshes the label and placeholder, and only then notifies. Focus is a flag
 * kept in step with the event system's selection when there is one. Clearing that flag before
 * touching the selection or raising events is what keeps one edit from ending twice.
 */
#include "engine/ui/input_field.h"

#include "engine/core/reflection_builder.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"

namespace engine::ui {

namespace {
// Length of the UTF-8 sequence a lead byte starts (1 for a stray continuation byte, so broken
// input still advances).
size_t SequenceLength(unsigned char lead) {
  // Tested from the longest sequence down, because each lead byte range also passes the lower
  // bounds that follow.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// `sofar` is the text accepted up to now, not the raw input, so "a-5" as an integer becomes "-5"
// while "1-2" becomes "12". As a decimal, "1.2.3" becomes "1.23".
bool Accepts(InputField::ContentType type, std::string_view sofar, char c) {
  switch (type) {
    case InputField::ContentType::Standard:
      return c != '\n' && c != '\r';
    case InputField::ContentType::IntegerNumber:
      return (c >= '0' && c <= '9') || (c == '-' && sofar.empty());
    case InputField::ContentType::DecimalNumber:
      return (c >= '0' && c <= '9') || (c == '-' && sofar.empty()) || (c == '.' && sofar.find('.') == std::string_view::npos);
  }
  return false;
}
}  // namespace

std::string InputField::Accept(std::string_view text) const {
  std::string out;
  int codePoints = 0;
  for (size_t i = 0; i < text.size();) {
    // A sequence cut off at the end of the input is shortened to the bytes that remain, so nothing
    // past the end is read.
    const size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    // Dropped characters do not use up the limit: "1a2" as an integer with a limit of 2 gives
    // "12".
    if (characterLimit > 0 && codePoints >= characterLimit) break;
    if (length == 1 && !Accepts(contentType, out, text[i])) {
      ++i;
      continue;
    }
    // The numeric types take ASCII only, so a longer sequence is skipped whole rather than byte by
    // byte.
    if (length > 1 && contentType != ContentType::Standard) {
      i += length;
      continue;
    }
    out.append(text.substr(i, length));
    ++codePoints;
    i += length;
  }
  return out;
}

void InputField::Set(std::string_view text, bool notify) {
  std::string accepted = Accept(text);
  // Compared after filtering, so typing a refused character changes nothing and raises no event.
  if (accepted == m_text) return;
  m_text = std::move(accepted);
  ShowText();
  if (notify) onValueChanged.Invoke(m_text);
}

void InputField::ShowText() {
  if (Text* label = textComponent.Get()) label->SetText(m_text);
  if (Graphic* hint = placeholder.Get()) hint->SetEnabled(m_text.empty());
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || m_focused) return;
  // Set before selecting, so anything that runs during the selection already sees the field as
  // focused.
  m_focused = true;
  if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(GetSceneObject());
}

void InputField::DeactivateInputField() {
  if (!m_focused) return;
  // Cleared first: dropping the selection can lead back here through OnDeselect, and the check
  // above then returns, so onEndEdit fires once.
  m_focused = false;
  if (EventSystem* system = EventSystem::current(); system && system->currentSelectedGameObject() == GetSceneObject())
    system->SetSelectedGameObject(nullptr);
  onEndEdit.Invoke(m_text);
}

void InputField::AppendText(std::string_view utf8) {
  if (m_focused) SetText(m_text + std::string(utf8));
}

void InputField::Backspace() {
  if (!m_focused || m_text.empty()) return;
  size_t end = m_text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80) --end;
  // For "a" followed by the two bytes C3 A9, `end` steps back from A9 to C3 and "a" remains. The
  // view points into `m_text`, which stays valid because Accept builds a new string before
  // `m_text` is replaced.
  SetText(std::string_view(m_text).substr(0, end));
}

void InputField::Submit() {
  if (!m_focused) return;
  // A copy, so a listener that sets the text, for instance to clear it, does not alter the string
  // being passed. onEndEdit then gets the text as the listener left it.
  const std::string text = m_text;
  onSubmit.Invoke(text);
  DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == InputButton::Left) ActivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

const TypeInfo& Reflect(TypeTag<InputField::ContentType>) {
  static const TypeInfo& type = EnumBuilder<InputField::ContentType>("engine.ui.InputField.ContentType")
                                    .Entry("Standard", InputField::ContentType::Standard)
                                    .Entry("IntegerNumber", InputField::ContentType::IntegerNumber)
                                    .Entry("DecimalNumber", InputField::ContentType::DecimalNumber)
                                    .Register();
  return type;
}

const TypeInfo& Reflect(TypeTag<InputField>) {
  static const TypeInfo& type = TypeBuilder<InputField>("engine.ui.InputField")
                                    .Base<Selectable>()
                                    .Field("textComponent", &InputField::textComponent)
                                    .Field("placeholder", &InputField::placeholder)
                                    .Field("contentType", &InputField::contentType)
                                    .Field("characterLimit", &InputField::characterLimit)
                                    .Property("text", &InputField::GetText,
                                              [](InputField& f, const std::string& t) { f.SetText(t); })
                                    .Property("isFocused", &InputField::IsFocused)
                                    .Method("ActivateInputField", &InputField::ActivateInputField)
                                    .Method("DeactivateInputField", &InputField::DeactivateInputField)
                                    .Register();
  return type;
}

}  // namespace engine::ui
