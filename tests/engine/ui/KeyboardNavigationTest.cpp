// Working a screen from the keyboard: the selection walks the shown controls
// that take input in reading order and wraps, Shift+Tab walks back, Return
// presses a button or flips a toggle, the arrows step a drop-down, and a
// field reached by Tab takes the typing and keeps its keys (only Tab leaves it).
#include "engine/ui/KeyboardNavigation.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace hw::test {
namespace {

// One screen shared by all tests. Its reading order is TopLeft, TopRight, Field, Toggle, Dropdown,
// and nothing is selected at the start.
class KeyboardNavigationTest : public UiFixture {
 protected:
  void SetUp() override {
    Canvas* canvas = MakeCanvas("Canvas");
    nav_ = canvas->gameObject()->AddComponent<KeyboardNavigation>();
    // Laid out out of reading order on purpose: two on the top row (right one made first), one field, one below.
    right_ = MakeControl<Button>("TopRight", canvas, {200, 80}, {300, 300});
    left_ = MakeControl<Button>("TopLeft", canvas, {200, 80}, {-300, 305});
    field_ = MakeControl<InputField>("Field", canvas, {400, 80}, {0, 100});
    toggle_ = MakeControl<Toggle>("Toggle", canvas, {80, 80}, {0, -100});
    dropdown_ = MakeControl<Dropdown>("Dropdown", canvas, {300, 80}, {0, -300});
    dropdown_->AddOptions({"Any", "Garden", "VorgashEstate"});
    // The hidden button sits above everything and the locked one below, so either would turn up at
    // the ends of the walk if it were not passed over.
    hidden_ = MakeControl<Button>("Hidden", canvas, {200, 80}, {0, 450});
    hidden_->gameObject()->SetActive(false);
    locked_ = MakeControl<Button>("Locked", canvas, {200, 80}, {0, -450});
    locked_->interactable = false;
    StepFrames(1);
  }
  // Shift goes down before the key, so both are seen in the same frame. The second frame runs with
  // the keys up, so that a repeated Press of the same key counts as a new one.
  void Press(KeyCode key, bool shift = false) {
    world().input().SetKey(KeyCode::LeftShift, shift);
    world().input().SetKey(key, true);
    StepFrames(1);
    world().input().SetKey(key, false);
    world().input().SetKey(KeyCode::LeftShift, false);
    StepFrames(1);
  }
  // Gives an empty string when nothing is selected, so a comparison fails cleanly and no null is
  // followed.
  std::string Selected() {
    GameObject* g = events().currentSelectedGameObject();
    return g ? g->name() : "";
  }

  KeyboardNavigation* nav_ = nullptr;
  Button *left_ = nullptr, *right_ = nullptr, *hidden_ = nullptr, *locked_ = nullptr;
  InputField* field_ = nullptr;
  Toggle* toggle_ = nullptr;
  Dropdown* dropdown_ = nullptr;
};

TEST_F(KeyboardNavigationTest, TabWalksTheShownControlsInReadingOrderAndWraps) {
  // The first Tab starts from no selection and takes the first control; the sixth goes from the
  // last back to it.
  const std::vector<std::string> order = {"TopLeft", "TopRight", "Field", "Toggle", "Dropdown", "TopLeft"};
  for (const std::string& expected : order) {
    Press(KeyCode::Tab);
    EXPECT_EQ(Selected(), expected);
  }
  Press(KeyCode::Tab, true);
  EXPECT_EQ(Selected(), "Dropdown") << "Shift+Tab walks back over the wrap";
  // On a drop-down, up and down move the selection; left and right are the keys that change its
  // value.
  Press(KeyCode::UpArrow);
  EXPECT_EQ(Selected(), "Toggle");
  Press(KeyCode::DownArrow);
  EXPECT_EQ(Selected(), "Dropdown");
}

TEST_F(KeyboardNavigationTest, ReturnPressesTheSelectedControl) {
  int clicks = 0;
  left_->onClick.AddListener([&] { ++clicks; });
  Press(KeyCode::Tab);
  Press(KeyCode::Return);
  Press(KeyCode::Space);
  EXPECT_EQ(clicks, 2);
  // Selects directly, so this part does not depend on how many Tabs lead to the toggle.
  events().SetSelectedGameObject(toggle_->gameObject());
  const bool before = toggle_->isOn();
  Press(KeyCode::Return);
  EXPECT_NE(toggle_->isOn(), before);
  events().SetSelectedGameObject(dropdown_->gameObject());
  Press(KeyCode::RightArrow);
  EXPECT_EQ(dropdown_->value(), 1);
  // From 1 the first press gives 0 and the second goes round to 2, the last of three options.
  Press(KeyCode::LeftArrow);
  Press(KeyCode::LeftArrow);
  EXPECT_EQ(dropdown_->value(), 2) << "the choice wraps";
}

TEST_F(KeyboardNavigationTest, AFieldBeingTypedIntoKeepsItsKeysUntilTab) {
  // Three Tabs lead past TopLeft and TopRight to the field.
  Press(KeyCode::Tab);
  Press(KeyCode::Tab);
  Press(KeyCode::Tab);
  ASSERT_EQ(Selected(), "Field");
  ASSERT_TRUE(field_->isFocused()) << "a field reached with Tab takes the typing";
  // Down would move the selection on from another control; here the field being typed into holds
  // on to it.
  Press(KeyCode::DownArrow);
  Press(KeyCode::Space);
  EXPECT_EQ(Selected(), "Field");
  Press(KeyCode::Tab);
  EXPECT_EQ(Selected(), "Toggle");
}

TEST_F(KeyboardNavigationTest, TheFocusFrameFollowsTheSelection) {
  RectTransform* frame = MakeRect("Frame", nav_, {10, 10});
  nav_->focusFrame = frame;
  StepFrames(1);
  EXPECT_FALSE(frame->gameObject()->activeSelf()) << "nothing selected, no frame";
  Press(KeyCode::Tab);
  EXPECT_TRUE(frame->gameObject()->activeSelf());
  // The frame becomes a child of the selected control, so its parent tells which control it marks.
  EXPECT_EQ(frame->transform()->parent(), left_->transform());
  const Rect around = frame->screenRect(), control = left_->GetComponent<RectTransform>()->screenRect();
  // The frame must stick out on both sides, or the control would cover its edges.
  EXPECT_LT(around.xMin(), control.xMin());
  EXPECT_GT(around.xMax(), control.xMax());
  // The frame is a child of this button when the button is switched off, so it has to move to the
  // next selection to be seen again. With TopLeft gone, TopRight comes first in reading order.
  left_->gameObject()->SetActive(false);
  StepFrames(1);
  Press(KeyCode::Tab);
  EXPECT_EQ(Selected(), "TopRight") << "a control that went away is passed over";
  EXPECT_EQ(frame->transform()->parent(), right_->transform());
}

}  // namespace
}  // namespace hw::test
