// Tab between the text fields of a form: the next field that takes input gets
// the keyboard, Shift+Tab goes back, a locked or hidden field is passed over,
// and what is typed after the move lands in the new field only.
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "tests/engine/ui/UiFixture.h"

namespace hw::test {
namespace {

class FieldTabTest : public UiFixture {
 protected:
  void Press(KeyCode key) {
    world().input().SetKey(key, true);
    StepFrames(1);
    world().input().SetKey(key, false);
    StepFrames(1);
  }
};

TEST_F(FieldTabTest, TabMovesThroughTheFieldsThatTakeInput) {
  Canvas* canvas = MakeCanvas("Form");
  auto* email = MakeControl<InputField>("Email", canvas, {600, 70}, {0, 100});
  auto* locked = MakeControl<InputField>("Locked", canvas, {600, 70}, {0, 0});
  locked->interactable = false;
  auto* password = MakeControl<InputField>("Password", canvas, {600, 70}, {0, -100});
  password->contentType = InputField::ContentType::Password;
  auto* hidden = MakeControl<InputField>("Hidden", canvas, {600, 70}, {0, -200});
  hidden->gameObject()->SetActive(false);

  email->ActivateInputField();
  events().SubmitText("me@example.com");
  StepFrames(1);
  Press(KeyCode::Tab);
  EXPECT_FALSE(email->isFocused());
  EXPECT_TRUE(password->isFocused()) << "the locked field is passed over";
  events().SubmitText("пароль 1");
  StepFrames(1);
  EXPECT_EQ(email->text(), "me@example.com");
  EXPECT_EQ(password->text(), "пароль 1");
  EXPECT_EQ(password->displayText(), "********");

  Press(KeyCode::Tab);
  EXPECT_TRUE(email->isFocused()) << "past the last field it wraps round; the hidden one is passed over";
  world().input().SetKey(KeyCode::LeftShift, true);
  Press(KeyCode::Tab);
  world().input().SetKey(KeyCode::LeftShift, false);
  EXPECT_TRUE(password->isFocused()) << "Shift+Tab goes back";
  world().input().SetKey(KeyCode::Backspace, true);
  StepFrames(1);
  world().input().SetKey(KeyCode::Backspace, false);
  StepFrames(1);
  EXPECT_EQ(password->text(), "пароль ");
}

}  // namespace
}  // namespace hw::test
