// Input fields and drop-downs driven through the harness: focus, typed text, submit, choices.

#include <gtest/gtest.h>

#include "engine/testing/ui_harness.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"

namespace engine::ui {
namespace {

using testing::UiHarness;

// Plain pointers to the parts AddField made, kept for the checks; they own nothing.
struct Field {
  InputField* field;
  Text* label;
  Image* hint;
};

Field AddField(UiHarness& ui, const std::string& name, Rect rect) {
  Image& back = ui.AddImage(name, rect);
  auto* field = back.GetSceneObject()->AddComponent<InputField>();
  Text& label = ui.Add<Text>("Text", {0, 0, rect.width, rect.height}, back.GetRectTransform());
  // The label covers the whole field, so it must not take the taps meant for the image beneath,
  // which carries the InputField.
  label.raycastTarget = false;
  Image& hint = ui.AddImage("Placeholder", {0, 0, 20, 20}, back.GetRectTransform());
  hint.raycastTarget = false;
  field->textComponent = &label;
  field->placeholder = &hint;
  // Runs after the label and hint are attached, so that both start in step with the empty text.
  field->SetTextWithoutNotify("");
  return {field, &label, &hint};
}

// The fields lie at y 100..140 and 200..240, so taps at (150, 120) and (150, 220) hit Name and
// Age. Only Name has listeners, so the three lists record nothing of what happens in Age.
TEST(InputFieldTest, TypedTextGoesToTheClickedFieldAndSubmitEndsEditing) {
  UiHarness ui;
  Field name = AddField(ui, "Name", {100, 100, 300, 40});
  Field age = AddField(ui, "Age", {100, 200, 300, 40});
  age.field->contentType = InputField::ContentType::IntegerNumber;
  // The minus sign counts towards this limit too.
  age.field->characterLimit = 3;
  std::vector<std::string> changes, ends, submits;
  name.field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  name.field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
  name.field->onSubmit.AddListener([&](const std::string& t) { submits.push_back(t); });

  // Type reports whether a field took the text, so false here means it went nowhere.
  EXPECT_FALSE(ui.Type("lost")) << "nothing is selected yet";
  ui.Tap({150, 120});
  EXPECT_TRUE(name.field->IsFocused());
  ASSERT_TRUE(ui.Type("Nguyễn"));
  ASSERT_TRUE(ui.Type(" 阿"));
  EXPECT_EQ(name.field->GetText(), "Nguyễn 阿");
  EXPECT_EQ(name.label->GetText(), "Nguyễn 阿");
  EXPECT_FALSE(name.hint->Enabled());
  // The last character takes three bytes in UTF-8, so removing a single byte would leave broken
  // text.
  name.field->Backspace();
  EXPECT_EQ(name.field->GetText(), "Nguyễn ") << "one code point, not one byte";
  // One for each of the two Type calls, whatever their length, and one for Backspace.
  EXPECT_EQ(changes.size(), 3u);

  // Pressing the other field ends this one's editing without a submit.
  ui.Tap({150, 220});
  EXPECT_FALSE(name.field->IsFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"Nguyễn "});
  EXPECT_TRUE(submits.empty());
  // "-", "1" and "2" fill the limit of three; "a" and "." are no part of an integer, and "5" comes
  // too late. Type still returns true, as the field took part of the text.
  ASSERT_TRUE(ui.Type("-12a.5"));
  EXPECT_EQ(age.field->GetText(), "-12") << "digits only, three at most";

  ui.Tap({150, 120});
  ASSERT_TRUE(ui.Submit());
  EXPECT_EQ(submits, std::vector<std::string>{"Nguyễn "});
  // The first end came from tapping the other field, the second from the submit, which fires
  // onEndEdit as well as onSubmit.
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_FALSE(name.field->IsFocused());
  // Submitting took the focus away, so typing has no target again.
  EXPECT_FALSE(ui.Type("x"));

  name.field->SetText("Nguyễn ");
  EXPECT_EQ(changes.size(), 3u) << "unchanged text does not notify";
  name.field->SetTextWithoutNotify("");
  // The silent setter skips the listeners but still updates the hint, which returns once the text
  // is empty.
  EXPECT_TRUE(name.hint->Enabled());
}

// Follows one dropdown through opening, choosing, closing from outside and setting from code. The
// listener is added after the options, so `chosen` holds only what happens from then on.
TEST(DropdownTest, ClickOpensTheListAndChoosingAnItemSetsTheValue) {
  UiHarness ui;
  Image& back = ui.AddImage("Language", {100, 500, 200, 40});
  auto* dropdown = back.GetSceneObject()->AddComponent<Dropdown>();
  Text& caption = ui.Add<Text>("Label", {0, 0, 200, 40}, back.GetRectTransform());
  caption.raycastTarget = false;
  dropdown->captionText = &caption;
  // The template: a panel under the control with one toggle item holding a label.
  Image& panel = ui.AddImage("Template", {0, -130, 200, 130}, back.GetRectTransform());
  Toggle& item = ui.Add<Toggle>("Item", {0, 90, 200, 40}, panel.GetRectTransform());
  ui.AddImage("Back", {0, 0, 200, 40}, item.GetSceneObject()->GetComponent<RectTransform>());
  Text& itemLabel = ui.Add<Text>("Label", {0, 0, 200, 40}, item.GetSceneObject()->GetComponent<RectTransform>());
  itemLabel.raycastTarget = false;
  // The template stays hidden; what opens later is a separate list, reached through List().
  panel.GetSceneObject()->SetActive(false);
  dropdown->listTemplate = panel.GetRectTransform();
  dropdown->AddOptions({"中文", "English", "Tiếng Việt"});
  // Adding the first options is enough to show option 0, without a call to SetValue.
  EXPECT_EQ(caption.GetText(), "中文");

  std::vector<int> chosen;
  dropdown->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
  ui.Tap({150, 520});
  ASSERT_TRUE(dropdown->IsExpanded());
  SceneObject* list = dropdown->List();
  ASSERT_NE(list, nullptr);
  // Three active children are expected, yet the third choice is fetched below as child 3: the list
  // also holds an inactive child before it, which ActiveChildren leaves out.
  const std::vector<std::string> items = UiHarness::ActiveChildren(*list->GetTransform());
  EXPECT_EQ(items, (std::vector<std::string>{"Item 0: 中文", "Item 1: English", "Item 2: Tiếng Việt"}));

  // Item 2 lies where the template's item was copied: lay the list out by hand to tap it.
  auto* third = dynamic_cast<RectTransform*>(list->GetTransform()->GetChild(3));
  ASSERT_NE(third, nullptr);
  third->SetAnchoredPosition({0, 0});
  // Measured only after the move, so the tap goes to the item's new place.
  const Rect target = ui.CanvasRect(*third);
  ui.Tap(target.center());
  // Choosing notifies once with the zero-based index, updates the caption and closes the list.
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(caption.GetText(), "Tiếng Việt");
  EXPECT_FALSE(dropdown->IsExpanded());

  ui.Tap({150, 520});
  ASSERT_TRUE(dropdown->IsExpanded());
  // Far from the control, which spans (100, 500) to (300, 540), and from its list. Closing this
  // way chooses nothing, so `chosen` keeps its single entry.
  ui.Tap({1000, 100});
  EXPECT_FALSE(dropdown->IsExpanded()) << "a press outside closes it";
  EXPECT_EQ(chosen.size(), 1u);

  // Three options make 2 the last index; 7 is clamped to it and equals the current value.
  dropdown->SetValue(7);
  EXPECT_EQ(dropdown->Value(), 2) << "clamped, and unchanged: no notification";
  // Silent for the listeners only: the caption still changes to option 0.
  dropdown->SetValueWithoutNotify(0);
  EXPECT_EQ(chosen.size(), 1u);
  EXPECT_EQ(caption.GetText(), "中文");
}

}  // namespace
}  // namespace engine::ui
