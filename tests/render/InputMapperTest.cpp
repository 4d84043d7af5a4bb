// Window events into the engine's input, for both control schemes.
#include <gtest/gtest.h>

#include "render/InputMapper.h"

namespace hw::render {
namespace {

// Builds SDL events by hand, passes them through an InputMapper into an Input, and checks what the
// game would then read. Events sent between two calls of Latch belong to one frame, and the tests
// read the Input only after Latch. Each test starts with a new mapper and Input, which then keep
// held keys, the finger and the cursor state from step to step. In this 640 by 480 space x passes
// unchanged and y is flipped, so row 100 reads as 480 - 100 = 380.
const PointerSpace kSpace{1.0f, 1.0f, 640, 480};

// Only the scancode names the key; keysym.sym stays zero, so the mapping has to work from the
// key's position. The repeat field stays zero too, which marks a fresh press.
SDL_Event Key(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  return e;
}

SDL_Event Button(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Carries both the new position and the step to it. The two are independent in SDL, so callers
// keep them consistent: from (100, 80) to (110, 70) is a step of (10, -10).
SDL_Event Motion(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// Focus loss is a subtype of the window event, so both the type and window.event have to be set.
SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

class InputMapperTest : public ::testing::Test {
 protected:
  void Send(const SDL_Event& e) { mapper.Handle(e, input, kSpace); }
  void Latch() { input.BeginFrame(1.0f / 60.0f); }
  InputMapper mapper;
  Input input;
};

TEST_F(InputMapperTest, DesktopKeysReachTheGameByName) {
  struct Case {
    SDL_Scancode scancode;
    KeyCode key;
    const char* button;  ///< Engine button name it drives, or null.
  };
  // SDL numbers the digit row 1 to 9 and then 0, while 0 comes first in the Alpha names, so 0 and
  // 5 check both parts of that mapping.
  const Case cases[] = {
      {SDL_SCANCODE_W, KeyCode::W, nullptr},     {SDL_SCANCODE_A, KeyCode::A, nullptr},
      {SDL_SCANCODE_R, KeyCode::R, nullptr},     {SDL_SCANCODE_SPACE, KeyCode::Space, "Jump"},
      {SDL_SCANCODE_UP, KeyCode::UpArrow, nullptr}, {SDL_SCANCODE_0, KeyCode::Alpha0, nullptr},
      {SDL_SCANCODE_5, KeyCode::Alpha5, nullptr}, {SDL_SCANCODE_F3, KeyCode::F3, nullptr},
      {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift, nullptr}, {SDL_SCANCODE_RETURN, KeyCode::Return, "Submit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    EXPECT_EQ(InputMapper::KeyFor(c.scancode), c.key);
    Send(Key(c.scancode, true));
    Latch();
    EXPECT_TRUE(input.GetKeyDown(c.key));
    if (c.button) {
      EXPECT_TRUE(input.GetButtonDown(c.button));
    }
    // Releasing within the same pass leaves no key held for the next case, as all cases share one
    // Input.
    Send(Key(c.scancode, false));
    Latch();
    EXPECT_TRUE(input.GetKeyUp(c.key));
  }
  EXPECT_EQ(InputMapper::KeyFor(SDL_SCANCODE_PRINTSCREEN), KeyCode::None);
}

TEST_F(InputMapperTest, MovementAxesComeFromWasdAndArrows) {
  Send(Key(SDL_SCANCODE_W, true));
  // One key from each set, so a mapping that knew only the letters or only the arrows would fail
  // on one axis.
  Send(Key(SDL_SCANCODE_LEFT, true));
  Latch();
  EXPECT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(InputMapperTest, MouseButtonsFireAndAimAndMotionLooks) {
  Send(Button(SDL_BUTTON_LEFT, true, 100, 80));
  Send(Button(SDL_BUTTON_RIGHT, true, 100, 80));
  Send(Motion(110, 70, 10, -10));
  Latch();
  EXPECT_TRUE(input.GetButton("Fire1"));
  EXPECT_TRUE(input.GetButton("Fire2"));
  // Pushing the mouse away (SDL's y shrinking) looks up: "Mouse Y" positive.
  EXPECT_GT(input.GetAxis("Mouse X"), 0.0f);
  EXPECT_GT(input.GetAxis("Mouse Y"), 0.0f);
  // The engine counts pixels from the bottom left.
  EXPECT_EQ(input.mousePosition().x, 110.0f);
  EXPECT_EQ(input.mousePosition().y, 480.0f - 70.0f);
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputMapperTest, TouchSchemeTurnsTheLeftButtonIntoFingerZero) {
  mapper.scheme = ControlScheme::Touch;
  Send(Button(SDL_BUTTON_LEFT, true, 200, 100));
  Latch();
  // An assertion, since the lines below read touch 0 and need it to exist.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position.y, 380.0f);
  EXPECT_FALSE(input.GetMouseButton(0));

  Send(Motion(230, 100, 30, 0));
  Latch();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  // The finger went down at x = 200 and is now at 230.
  EXPECT_EQ(input.GetTouch(0).deltaPosition.x, 30.0f);

  Send(Button(SDL_BUTTON_LEFT, false, 230, 100));
  Latch();
  // The lifted finger stays listed for the frame of its lift, so the game can see Ended; the next
  // Latch drops it.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Send(Motion(260, 100, 30, 0));  // hovering after the lift moves no finger
  Latch();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputMapperTest, LosingFocusLetsGoOfEverything) {
  Send(Key(SDL_SCANCODE_W, true));
  Send(Button(SDL_BUTTON_LEFT, true, 1, 1));
  Latch();
  // No key-up or button-up event is sent: the focus loss alone has to release both.
  Send(FocusLost());
  Latch();
  EXPECT_FALSE(input.GetKey(KeyCode::W));
  EXPECT_FALSE(input.GetButton("Fire1"));
  EXPECT_FALSE(input.anyKey());
}

TEST_F(InputMapperTest, EscapeFreesALockedCursor) {
  input.cursorLockState = CursorLockMode::Locked;
  input.cursorVisible = false;
  Send(Key(SDL_SCANCODE_ESCAPE, true));
  Latch();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  EXPECT_EQ(input.cursorLockState, CursorLockMode::None);
  EXPECT_TRUE(input.cursorVisible);
}

TEST_F(InputMapperTest, TabFreesTheCursorAndHoldsItAgain) {
  input.cursorLockState = CursorLockMode::Locked;
  input.cursorVisible = false;
  Send(Key(SDL_SCANCODE_TAB, true));
  // The release makes the next Tab a new press. Both events fall in one frame, and the cursor must
  // still come free.
  Send(Key(SDL_SCANCODE_TAB, false));
  Latch();
  EXPECT_EQ(input.cursorLockState, CursorLockMode::None);
  EXPECT_TRUE(input.cursorVisible);
  Send(Key(SDL_SCANCODE_TAB, true));
  Latch();
  EXPECT_EQ(input.cursorLockState, CursorLockMode::Locked);
  EXPECT_FALSE(input.cursorVisible);
}

}  // namespace
}  // namespace hw::render
