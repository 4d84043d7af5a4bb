// The interface drawn over the scene where its RectTransforms put it, and the
// window's pointer reaching the controls through the engine's EventSystem.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Builds controls on a canvas whose units equal window pixels, draws them and counts coloured
// pixels inside and outside the rectangles they should cover. Input tests push SDL events into the
// queue and then take a frame: it polls the events first, steps the world so the controls react,
// and then draws and captures. Layout and mouse positions count from the bottom, whereas SDL and
// picture rows count from the top, so the helpers flip them. Pushing an event has no effect on the
// controls until the next frame, which is why press and release are given frames of their own.
class UiRenderTest : public WorldFixture {
 protected:
  void SetUp() override {
    view_ = OpenTestView(320, 240);
    ASSERT_NE(view_, nullptr);
    GameObject* g = Make("Canvas");
    g->AddComponent<RectTransform>();
    canvas_ = g->AddComponent<Canvas>();
    auto* scaler = g->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    // A scale of 1 makes one canvas unit one pixel, so the positions and sizes in the tests can be
    // read directly as window pixels.
    scaler->scaleFactor = 1.0f;
  }

  /// A rectangle anchored to its parent's lower-left corner, in pixels.
  RectTransform* Place(const std::string& name, Vector2 lowerLeft, Vector2 size, Transform* parent = nullptr) {
    GameObject* g = Make(name, parent ? parent : canvas_->transform());
    auto* r = g->AddComponent<RectTransform>();
    // With both anchors on one point the rectangle does not stretch with its parent, and sizeDelta
    // is its actual size.
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = lowerLeft;
    r->sizeDelta = size;
    return r;
  }
  hw::Image* Block(const std::string& name, Vector2 lowerLeft, Vector2 size, Color color) {
    auto* image = Place(name, lowerLeft, size)->gameObject()->AddComponent<hw::Image>();
    image->color = color;
    return image;
  }
  hw::Text* Label(const std::string& name, const std::string& text, Vector2 lowerLeft, Vector2 size, float fontSize) {
    auto* label = Place(name, lowerLeft, size)->gameObject()->AddComponent<hw::Text>();
    label->text = text;
    label->fontSize = fontSize;
    return label;
  }

  render::Picture Frame() {
    // Polling comes before the step, so events pushed by the test are seen by the controls in this
    // very frame. The other way round, they would show up one frame late.
    view_->PollEvents(world());
    StepFrames(1);
    view_->Draw(world());
    render::Picture img = view_->Capture();
    view_->Present();
    return img;
  }

  /// A rectangle's pixels in the picture (top row first), shrunk by `inset` on each side.
  PixelRect Pixels(const RectTransform* r, int inset = 0) const {
    const Rect s = r->screenRect();
    const int h = view_->height();
    // The upper edge becomes the first row. A rectangle from y = 20 to 40 in a window 240 high
    // covers rows 200 to 220, or 202 to 218 with an inset of 2, which keeps blended edge pixels
    // out of the count.
    return {static_cast<int>(s.xMin()) + inset, h - static_cast<int>(s.yMax()) + inset, static_cast<int>(s.xMax()) - inset,
            h - static_cast<int>(s.yMin()) - inset};
  }

  void PushMouse(Uint32 type, int x, int yFromBottom) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the fields to fill depend on the type: motion and button events
    // keep their position in different members.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      // A height of 110 from the bottom becomes 240 - 1 - 110 = 129 in SDL's top-down rows.
      e.motion.y = view_->height() - 1 - yFromBottom;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = view_->height() - 1 - yFromBottom;
    }
    // A fatal failure here leaves just this helper; the calling test carries on.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  std::unique_ptr<render::GameView> view_;
  Canvas* canvas_ = nullptr;
};

// The limits leave room for glyph edges blended with a darker background, while the low blue bound
// keeps white out.
bool IsYellow(Color32 c) { return c.r > 150 && c.g > 150 && c.b < 90; }

TEST_F(UiRenderTest, BarsAndLabelsShowWhereTheirRectanglesAre) {
  hw::Image* bar = Block("HealthBar", {20, 20}, {200, 20}, Color::red());
  bar->type = hw::Image::Type::Filled;
  bar->fillMethod = hw::Image::FillMethod::Horizontal;
  bar->SetFillAmount(0.5f);
  // The Cyrillic text makes the label depend on glyphs beyond ASCII.
  hw::Text* label = Label("Countdown", "<color=yellow>ВОЛНА 1</color>", {20, 170}, {280, 50}, 36);
  const render::Picture img = Frame();

  const PixelRect barPx = Pixels(bar->rectTransform(), 2);
  // The bar covers columns 20 to 220, so the inset rectangle runs from 22 to 218 and its middle is
  // 120, exactly where a fill of 0.5 ends. The checks stay two pixels clear of that edge on both
  // sides.
  const int half = (barPx.x0 + barPx.x1) / 2;
  const int barArea = (half - barPx.x0) * (barPx.y1 - barPx.y0);
  // The area is 98 x 16 = 1568, so more than 1411 red pixels are needed.
  EXPECT_GT(CountPixels(img, {barPx.x0, barPx.y0, half - 2, barPx.y1}, Mostly(0)), barArea * 9 / 10) << "filled half";
  EXPECT_EQ(CountPixels(img, {half + 2, barPx.y0, barPx.x1, barPx.y1}, Mostly(0)), 0) << "empty half";

  const PixelRect labelPx = Pixels(label->rectTransform());
  EXPECT_GT(CountPixels(img, labelPx, IsYellow), 150) << "the label's coloured glyphs";
  // Looks at the rows above the label: its top edge is at 220 from the bottom, which leaves rows 0
  // to 19.
  EXPECT_EQ(CountPixels(img, {0, 0, img.width(), labelPx.y0}, IsYellow), 0) << "nothing yellow outside it";
}

TEST_F(UiRenderTest, BoldDrawsHeavierThanRegular) {
  hw::Text* regular = Label("Regular", "<color=yellow>WAVE</color>", {10, 130}, {300, 60}, 40);
  hw::Text* bold = Label("Bold", "<color=yellow><b>WAVE</b></color>", {10, 40}, {300, 60}, 40);
  const render::Picture img = Frame();
  const int thin = CountPixels(img, Pixels(regular->rectTransform()), IsYellow);
  const int heavy = CountPixels(img, Pixels(bold->rectTransform()), IsYellow);
  EXPECT_GT(thin, 100);
  // Same word, size and colour, so extra pixels can come just from thicker strokes. If the regular
  // word covers 300 pixels, the bold one needs more than 330.
  EXPECT_GT(heavy, thin * 11 / 10);
}

TEST_F(UiRenderTest, InactivePanelsAndHiddenGraphicsAreNotDrawn) {
  struct Case {
    const char* name;
    std::function<void(hw::Image*, GameObject* panel)> hide;
  };
  const Case cases[] = {
      {"panel inactive", [](hw::Image*, GameObject* panel) { panel->SetActive(false); }},
      {"image disabled", [](hw::Image* i, GameObject*) { i->SetEnabled(false); }},
      {"fully transparent", [](hw::Image* i, GameObject*) { i->color.a = 0.0f; }},
      {"fill amount zero",
       [](hw::Image* i, GameObject*) {
         i->type = hw::Image::Type::Filled;
         i->SetFillAmount(0.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* panel = Place("Panel", {0, 0}, {320, 240})->gameObject();
    auto* image = Place("Red", {40, 40}, {100, 100}, panel->transform())->gameObject()->AddComponent<hw::Image>();
    image->color = Color::red();
    // Proves that the image was visible, so the zero after hiding is the work of the case. The
    // inset leaves 96 x 96 = 9216 pixels, just above the limit.
    EXPECT_GT(CountPixels(Frame(), Pixels(image->rectTransform(), 2), Mostly(0)), 9000) << "shown before hiding";
    c.hide(image, panel);
    EXPECT_EQ(CountPixels(Frame(), Pixels(image->rectTransform(), 2), Mostly(0)), 0);
    // Removes the panel so the next case starts without the image of this one.
    world().Destroy(panel);
  }
}

TEST_F(UiRenderTest, SpritesShowTheirPixelsTintedByTheImageColour) {
  auto texture = std::make_shared<Texture2D>();
  texture->name = "avatar";
  texture->width = texture->height = 2;
  // Four bytes for each of the 2 x 2 pixels makes 16, and 255 in each byte is opaque white.
  // Tinting multiplies, so white takes on the image's colour unchanged.
  texture->rgba.assign(16, 255);  // white, to be tinted
  hw::Image* avatar = Block("Avatar", {40, 40}, {80, 80}, Color::red());
  avatar->sprite = Sprite::Create(texture, Rect{0, 0, 2, 2});
  // A texture without its pixels (named only) shows as the plain colour block.
  hw::Image* named = Block("Named", {200, 40}, {80, 80}, Color::red());
  named->sprite = Sprite::Named("not-loaded", 64, 64);
  const render::Picture img = Frame();
  // The inset square has 76 x 76 = 5776 pixels; 4900 leaves some slack at the edges.
  EXPECT_GT(CountPixels(img, Pixels(avatar->rectTransform(), 2), Mostly(0)), 70 * 70);
  EXPECT_GT(CountPixels(img, Pixels(named->rectTransform(), 2), Mostly(0)), 70 * 70);
}

TEST_F(UiRenderTest, WorldSpaceCanvasesShowWhereTheCameraSeesThem) {
  GameObject* eye = Make("Main Camera");
  eye->SetTag("MainCamera");
  eye->transform()->SetPosition({0, 0, -10});
  Camera* camera = eye->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  // A black background adds no red of its own to the counts.
  camera->backgroundColor = Color::black();

  auto makeBoard = [&](const char* name, Vector3 at) {
    GameObject* g = Make(name);
    g->AddComponent<RectTransform>()->sizeDelta = {2, 2};
    g->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    g->transform()->SetPosition(at);
    auto* r = Make("Bar", g->transform())->AddComponent<RectTransform>();
    // Anchors on opposite corners with a zero sizeDelta make the bar fill the whole board.
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    r->gameObject()->AddComponent<hw::Image>()->color = Color::red();
    return g;
  };
  GameObject* ahead = makeBoard("Ahead", {0, 0, 0});
  // Ten units behind the camera, as far as the other board is in front. Dividing by a negative
  // depth would flip it into the picture.
  makeBoard("Behind", {0, 0, -20});
  const render::Picture img = Frame();
  const Vector3 s = camera->WorldToScreenPoint(ahead->transform()->position());
  const int x = static_cast<int>(s.x), y = img.height() - 1 - static_cast<int>(s.y);
  EXPECT_GT(CountPixels(img, Around(x, y, 5), Mostly(0)), 100) << "the board ahead, at " << x << "," << y;
  // The board behind the camera would cover the screen if it were drawn mirrored.
  EXPECT_LT(CountPixels(img, Whole(img), Mostly(0)), img.width() * img.height() / 4);
}

TEST_F(UiRenderTest, HoldingTheMouseOnAButtonPressesItUntilReleased) {
  hw::Image* face = Block("Plant", {100, 80}, {120, 60}, Color::white());
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  const PixelRect px = Pixels(face->rectTransform(), 4);
  // The face is white, so its red channel alone shows how much the pressed tint darkens it. The
  // sample is the centre of the face, at column 160 and row 130.
  auto brightness = [&](const render::Picture& img) { return img.At((px.x0 + px.x1) / 2, (px.y0 + px.y1) / 2).r; };

  EXPECT_GT(brightness(Frame()), 240);
  PushMouse(SDL_MOUSEMOTION, 160, 110);
  PushMouse(SDL_MOUSEBUTTONDOWN, 160, 110);
  // No further events are pushed during these frames, so the press has to last by itself until the
  // release.
  for (int held = 0; held < 30; ++held) {
    const render::Picture img = Frame();
    EXPECT_TRUE(button->isPressed());
    EXPECT_LT(brightness(img), 215) << "pressed tint, frame " << held;
  }
  // A click is counted on release, not while the button is held.
  EXPECT_EQ(clicks, 0);
  PushMouse(SDL_MOUSEBUTTONUP, 160, 110);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());
}

TEST_F(UiRenderTest, EscapeMenuFreesTheCursorWhileTheInterfaceStillWorks) {
  hw::Image* face = Block("Plant", {200, 20}, {100, 60}, Color::white());
  auto* button = face->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // Stands for a game that holds the cursor; the menu has to free it and later bring back this
  // same state.
  world().input().cursorLockState = CursorLockMode::Locked;
  auto key = [&](SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };

  key(SDL_SCANCODE_ESCAPE, true);
  key(SDL_SCANCODE_ESCAPE, false);
  Frame();
  EXPECT_TRUE(view_->pauseMenu().isOpen());
  EXPECT_EQ(world().input().cursorLockState, CursorLockMode::None);

  // A click beside the menu reaches the game's own button.
  PushMouse(SDL_MOUSEMOTION, 250, 50);
  PushMouse(SDL_MOUSEBUTTONDOWN, 250, 50);
  // The press gets a frame before the release is pushed, so the button sees it held in one step
  // and let go in a later one.
  Frame();
  PushMouse(SDL_MOUSEBUTTONUP, 250, 50);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(view_->pauseMenu().isOpen());

  // Escape again resumes and the game holds the cursor as before.
  key(SDL_SCANCODE_ESCAPE, true);
  Frame();
  EXPECT_FALSE(view_->pauseMenu().isOpen());
  EXPECT_EQ(world().input().cursorLockState, CursorLockMode::Locked);
  EXPECT_FALSE(view_->closeRequested());

  // Quit from the menu asks the program to stop; the click is the menu's, not the game's.
  key(SDL_SCANCODE_ESCAPE, true);
  Frame();
  const Vector2 quit = view_->pauseMenu().ButtonCenter(render::PauseMenu::Choice::Quit);
  // The menu gives its button centre in rows from the top, while PushMouse expects heights from
  // the bottom and flips them again. The two flips cancel, so SDL receives the menu's own row.
  const int qx = static_cast<int>(quit.x), qy = view_->height() - 1 - static_cast<int>(quit.y);
  PushMouse(SDL_MOUSEMOTION, qx, qy);
  Frame();
  PushMouse(SDL_MOUSEBUTTONDOWN, qx, qy);
  Frame();
  PushMouse(SDL_MOUSEBUTTONUP, qx, qy);
  Frame();
  EXPECT_TRUE(view_->closeRequested());
  EXPECT_FALSE(world().input().GetMouseButton(0));
}

TEST_F(UiRenderTest, SliderFillFollowsItsValueAndDirection) {
  struct Case {
    Slider::Direction direction;
    float value;
    PixelRect filled, empty;  ///< In the slider's own 200x40 box at (60, 100): picture rows top first.
  };
  // The slider stands 100 to 140 above the bottom, which is rows 100 to 140 in a picture 240 high.
  const int top = 240 - 140, bottom = 240 - 100;
  // A quarter of the 200 pixels is 50, so the fill spans columns 60 to 110 from the left, or 210
  // to 260 from the right. The checked areas stop short of that boundary on both sides.
  const Case cases[] = {
      {Slider::Direction::LeftToRight, 0.25f, {62, top + 4, 105, bottom - 4}, {125, top + 4, 258, bottom - 4}},
      {Slider::Direction::RightToLeft, 0.25f, {215, top + 4, 258, bottom - 4}, {62, top + 4, 195, bottom - 4}},
  };
  // The test sets no colours, so this matches the blue that the slider fills itself with by
  // default.
  auto fill = [](Color32 c) { return c.b > 200 && c.r > 60 && c.r < 130; };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    RectTransform* r = Place("Slider", {60, 100}, {200, 40});
    auto* slider = r->gameObject()->AddComponent<Slider>();
    slider->direction = c.direction;
    slider->SetValue(c.value);
    const render::Picture img = Frame();
    EXPECT_GT(CountPixels(img, c.filled, fill), 30 * 20);
    EXPECT_EQ(CountPixels(img, c.empty, fill), 0);
    // The next case uses the same place, so a slider left behind would mix its fill into the
    // count.
    world().Destroy(r->gameObject());
  }
}

TEST_F(UiRenderTest, TypedTextReachesTheFocusedField) {
  hw::Image* box = Block("Name", {20, 100}, {280, 40}, Color::gray());
  auto* field = box->gameObject()->AddComponent<InputField>();
  field->textComponent = Label("NameText", "", {24, 100}, {270, 40}, 24);
  // Focus comes before the event, since typed text goes to the field that is active when the frame
  // polls it.
  field->ActivateInputField();
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The text lives in a fixed array inside the event; snprintf keeps within its size and ends it
  // with a zero. The four Cyrillic letters take 8 bytes in UTF-8, so the field must keep
  // multi-byte characters whole.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "Гриб");
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Frame();
  EXPECT_EQ(field->text(), "Гриб");
}

}  // namespace
}  // namespace hw::test
