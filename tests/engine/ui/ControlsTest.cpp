/*
 * These tests drive sliders, text fields, toggles, drop-downs, filled images and event listeners,
 * both through their setters and through simulated clicks, keys and typed text. Controls are made
 * on a canvas from the fixture, and listeners record what is reported, so the tests check the
 * value and the notifications side by side. Typed text and key changes are followed by a stepped
 * frame before the result is read. A key is set down, a frame is stepped, and the key is released.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace hw::test {
namespace {

class ControlsTest : public UiFixture {
 protected:
  // A fresh canvas for each test, since GoogleTest builds a new fixture object every time.
  void SetUp() override { canvas = MakeCanvas("Canvas"); }
  Canvas* canvas = nullptr;
};

TEST_F(ControlsTest, SliderClampsRoundsAndReportsOnlyChanges) {
  auto* s = MakeControl<Slider>("Resolution", canvas, {1000, 40});
  std::vector<float> reported;
  s->onValueChanged.AddListener([&](float v) { reported.push_back(v); });
  s->SetMinValue(10);
  s->SetMaxValue(100);
  s->SetWholeNumbers(true);
  EXPECT_EQ(s->value(), 10.0f) << "raising the minimum pulls the value up";
  struct Case {
    float in, out;
  };
  // Halves go to the even neighbour: 52.5 gives 52 and 53.5 gives 54. Values out of range stop at
  // 10 or 100, and NaN leaves the 75 from the case before.
  const Case cases[] = {{52.5f, 52}, {53.5f, 54}, {-5, 10}, {250, 100}, {75.2f, 75}, {NAN, 75}};
  for (const auto& c : cases) {
    s->SetValue(c.in);
    EXPECT_EQ(s->value(), c.out) << c.in;
  }
  // The first 10 comes from raising the minimum. The NaN case changed nothing and so adds no
  // entry.
  EXPECT_EQ(reported, (std::vector<float>{10, 52, 54, 10, 100, 75}));
  s->SetValueWithoutNotify(60);
  EXPECT_EQ(s->value(), 60.0f);
  EXPECT_EQ(reported.size(), 6u);
  // Whole numbers have to be off first: a quarter of the way from 10 to 100 is 32.5, which would
  // otherwise be rounded.
  s->SetWholeNumbers(false);
  s->SetNormalizedValue(0.25f);
  EXPECT_FLOAT_EQ(s->value(), 32.5f);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.25f);
  // Pressing on the slider's rectangle sets the value under the pointer.
  const Rect r = s->GetComponent<RectTransform>()->screenRect();
  // Three quarters across the rectangle is 10 + 0.75 * 90 = 77.5.
  Click({r.x + r.width * 0.75f, r.center().y});
  EXPECT_NEAR(s->value(), 77.5f, 0.05f);
  s->interactable = false;
  Click({r.x + r.width * 0.1f, r.center().y});
  EXPECT_NEAR(s->value(), 77.5f, 0.05f) << "a locked slider ignores the pointer";
}

TEST_F(ControlsTest, InputFieldKeepsToItsLimitAndContentType) {
  auto* f = MakeControl<InputField>("Field", canvas, {600, 80});
  struct Case {
    InputField::ContentType type;
    int limit;
    const char* in;
    const char* out;
  };
  using CT = InputField::ContentType;
  // A limit of 0 means no limit. Characters that do not fit the type are dropped and the rest
  // kept: a minus counts only at the front of a number, a second decimal point goes, and an
  // address loses its doubled dot, second @ and space. Name also capitalises each word.
  const Case cases[] = {
      {CT::Standard, 5, "abcdefgh", "abcde"},
      {CT::Standard, 4, "Привет", "Прив"},  // characters, not bytes
      {CT::Standard, 0, "line\nbreak\t", "linebreak"},
      {CT::IntegerNumber, 0, "-12a3-4", "-1234"},
      {CT::IntegerNumber, 3, "98765", "987"},
      {CT::DecimalNumber, 0, "-3.1.4x", "-3.14"},
      {CT::Pin, 0, "-12ab34", "1234"},
      {CT::Alphanumeric, 0, "Ab_1 ё", "Ab1"},
      {CT::EmailAddress, 0, "a..b@@c.d e", "a.b@c.de"},
      {CT::Name, 0, " ivan  petrov", "Ivan Petrov"},
      {CT::Standard, 0, "ok\xff\xfe!", "ok!"},  // bytes that are not UTF-8 are dropped
  };
  for (const auto& c : cases) {
    // Type and limit are set before the text, because SetText is where they are applied to it.
    f->contentType = c.type;
    f->SetCharacterLimit(c.limit);
    f->SetText(c.in);
    EXPECT_EQ(f->text(), c.out) << c.in;
  }
  f->contentType = CT::Standard;
  f->SetCharacterLimit(0);
  f->SetText("Hello, world");
  // Here the limit comes after the text, and the text already held is cut without another SetText.
  f->SetCharacterLimit(5);
  EXPECT_EQ(f->text(), "Hello") << "a lower limit cuts the text";
  f->contentType = CT::Password;
  // Lifts the limit of 5 left from above, which would cut the seven characters. The mask shows one
  // star per character, not per byte.
  f->SetCharacterLimit(0);
  f->SetText("секрет1");
  EXPECT_EQ(f->displayText(), "*******");
  EXPECT_EQ(f->text(), "секрет1");
}

TEST_F(ControlsTest, InputFieldTakesTypingOnlyWhileFocused) {
  auto* f = MakeControl<InputField>("Chat", canvas, {800, 80}, {0, -400});
  auto* label = MakeRect("Text", f, {780, 70})->gameObject()->AddComponent<Text>();
  // The label covers most of the field, so it is kept out of pointer hits and the click reaches
  // the field.
  label->raycastTarget = false;
  f->textComponent = label;
  // One shared list for the three events, so their order is checked as well as their arguments.
  std::vector<std::string> trace;
  f->onValueChanged.AddListener([&](const std::string& t) { trace.push_back("changed:" + t); });
  f->onSubmit.AddListener([&](const std::string& t) { trace.push_back("submit:" + t); });
  f->onEndEdit.AddListener([&](const std::string& t) { trace.push_back("end:" + t); });
  events().SubmitText("lost");
  StepFrames(1);
  EXPECT_EQ(f->text(), "") << "not focused";
  const Vector2 onField = f->GetComponent<RectTransform>()->screenPosition();
  Click(onField);
  EXPECT_TRUE(f->isFocused());
  EXPECT_EQ(events().currentSelectedGameObject(), f->gameObject());
  events().SubmitText("hi!");
  StepFrames(1);
  world().input().SetKey(KeyCode::Backspace, true);
  StepFrames(1);
  world().input().SetKey(KeyCode::Backspace, false);
  StepFrames(1);
  EXPECT_EQ(f->text(), "hi");
  EXPECT_EQ(label->text, "hi");
  // Return submits; the field lets go at the end of the frame unless activated again.
  world().input().SetKey(KeyCode::Return, true);
  bool focusedDuringFrame = false;
  // Lets the test run code inside a frame, which it cannot do from outside StepFrames. Set fn
  // before the next frame: calling an empty std::function throws.
  struct Probe : Component {
    std::function<void()> fn;
    void Update() override { fn(); }
  };
  auto* probe = Make("Probe")->AddComponent<Probe>();
  // After StepFrames only the state at the end of the frame is visible, so the focus during it is
  // noted here.
  probe->fn = [&] { focusedDuringFrame = f->isFocused(); };
  StepFrames(1);
  world().input().SetKey(KeyCode::Return, false);
  EXPECT_TRUE(focusedDuringFrame) << "code running in that frame still sees the field taking input";
  EXPECT_FALSE(f->isFocused());
  // The text sent before the click left no entry, and Return reports the submit before the end of
  // the edit.
  EXPECT_EQ(trace, (std::vector<std::string>{"changed:hi!", "changed:hi", "submit:hi", "end:hi"}));
  // Acts like a chat box that clears itself and stays open after each message.
  probe->fn = [&] {
    if (world().input().GetKeyDown(KeyCode::Return)) {
      f->SetText("");
      f->ActivateInputField();
    }
  };
  f->ActivateInputField();
  world().input().SetKey(KeyCode::Return, true);
  StepFrames(1);
  world().input().SetKey(KeyCode::Return, false);
  EXPECT_TRUE(f->isFocused()) << "activated again in the same frame, it keeps the input";
  // Pressing elsewhere ends the edit.
  Click({5, 5});
  EXPECT_FALSE(f->isFocused());
  f->interactable = false;
  // A field that is not interactable refuses focus even when asked from code.
  f->ActivateInputField();
  EXPECT_FALSE(f->isFocused());
}

TEST_F(ControlsTest, ToggleAndDropdown) {
  auto* t = MakeControl<Toggle>("Grass", canvas, {100, 100}, {-500, 0});
  // The toggle starts on, so the first click reports false.
  std::vector<bool> flips;
  t->onValueChanged.AddListener([&](bool on) { flips.push_back(on); });
  Click(t->GetComponent<RectTransform>()->screenPosition());
  Click(t->GetComponent<RectTransform>()->screenPosition());
  EXPECT_EQ(flips, (std::vector<bool>{false, true}));

  auto* d = MakeControl<Dropdown>("Maps", canvas, {300, 60}, {300, 0});
  auto* caption = MakeRect("Caption", d, {280, 50})->gameObject()->AddComponent<Text>();
  d->captionText = caption;
  // Adding options fills the caption with the first one without any choice being made.
  d->AddOptions({"Any", "Garden", "VorgashEstate"});
  EXPECT_EQ(caption->text, "Any");
  std::vector<int> chosen;
  d->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
  Click(d->GetComponent<RectTransform>()->screenPosition());
  EXPECT_TRUE(d->isExpanded());
  d->SelectOption(2);
  EXPECT_FALSE(d->isExpanded());
  EXPECT_EQ(caption->text, "VorgashEstate");
  Click(d->GetComponent<RectTransform>()->screenPosition());
  EXPECT_TRUE(d->isExpanded());
  Click({5, 5});
  EXPECT_FALSE(d->isExpanded()) << "pressing elsewhere closes the list";
  // Clamping 7 gives 2, the value already held, so no second entry is added to chosen.
  d->SetValue(7);
  EXPECT_EQ(d->value(), 2) << "clamped to the last option";
  // Skips the listeners but still updates the caption.
  d->SetValueWithoutNotify(1);
  EXPECT_EQ(caption->text, "Garden");
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  d->ClearOptions();
  EXPECT_EQ(d->value(), 0);
  EXPECT_EQ(caption->text, "");
}

TEST_F(ControlsTest, ImageFillAmountStaysBetweenZeroAndOne) {
  auto* bar = MakeRect("GardenHealthIBar", canvas, {400, 40})->gameObject()->AddComponent<Image>();
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  // NaN becomes 0 here, whereas the slider keeps its old value; the case before it leaves 1, so
  // the difference shows.
  const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-0.2f, 0.0f}, {1.7f, 1.0f}, {NAN, 0.0f}, {0.0f, 0.0f}};
  for (const auto& [in, out] : cases) {
    bar->SetFillAmount(in);
    EXPECT_EQ(bar->fillAmount(), out) << in;
  }
  bar->sprite = Sprite::Named("Avatar3", 256, 128);
  bar->SetNativeSize();
  EXPECT_EQ(bar->rectTransform()->rect().size(), (Vector2{256, 128}));
  EXPECT_EQ(bar->spriteName(), "Avatar3");
}

TEST_F(ControlsTest, PersistentListenersSurviveRemoveAll) {
  auto* f = MakeControl<Slider>("S", canvas, {100, 10});
  int editor = 0, code = 0;
  f->onValueChanged.AddPersistentListener([&](float) { ++editor; });
  // The id returned by AddListener is what RemoveListener needs.
  const int id = f->onValueChanged.AddListener([&](float) { ++code; });
  f->SetValue(0.5f);
  f->onValueChanged.RemoveListener(id);
  f->onValueChanged.AddListener([&](float) { code += 10; });
  // Drops the listener that adds 10 before it ever runs, while the persistent one stays and counts
  // both changes.
  f->onValueChanged.RemoveAllListeners();
  f->SetValue(0.7f);
  EXPECT_EQ(editor, 2);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(f->onValueChanged.GetPersistentEventCount(), 1);
}

}  // namespace
}  // namespace hw::test
