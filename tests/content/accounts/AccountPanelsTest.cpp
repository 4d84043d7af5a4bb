// The account panels in bare scenes named "MainLoad" and "MenuScene" (a
// canvas and what the panels expect of the scene): the intro covers the form
// and holds the loading objects back until it ends; the form takes the
// keyboard and masks the password; the menu's ban panel covers every other
// panel and takes the pointer; the wallet line shows "???" signed out.
#include <gtest/gtest.h>

#include "content/accounts/AccountPanels.h"
#include "content/common/ScenePanels.h"
#include "content/startup/StartupScene.h"
#include "engine/fx/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/BanRecord.h"
#include "game/accounts/LogInController.h"
#include "game/accounts/MainMenuBanCheck.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Makes the root that the panels are built into; its scaler follows the screen size.
GameObject& BareCanvas(World& w, const std::string& name) {
  GameObject* g = w.CreateGameObject(name);
  g->AddComponent<RectTransform>();
  g->AddComponent<Canvas>();
  g->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  return *g;
}

class AccountPanelsTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().Local<EventSystem>();
    // The builder runs when a test loads the scene, not here, so the panels registered at the end
    // of SetUp are known by then. The loading objects are created before BuildInto because the
    // intro has to find them to hold them back.
    world().RegisterScene("MainLoad", [](World& w) {
      GameObject& canvas = BareCanvas(w, "StartCanvas");
      w.CreateGameObject(kLoadingObjectsName, canvas.transform())->AddComponent<RectTransform>();
      w.Local<ScenePanels>().BuildInto("MainLoad", w, canvas);
    });
    world().RegisterScene("MenuScene", [](World& w) {
      GameObject& canvas = BareCanvas(w, "MenuCanvas");
      // Stands in for the whole menu: it is the thing the ban panel has to cover.
      Image* play = UiImageAt(canvas, "PlayButton", {0.0f, 0.0f});
      play->gameObject()->AddComponent<Button>();
      w.Local<ScenePanels>().BuildInto("MenuScene", w, canvas);
    });
    RegisterAccountPanels(world());
    RegisterAccountPanels(world());  // a second call adds nothing
  }
  static Image* UiImageAt(GameObject& parent, const std::string& name, Vector2 position) {
    auto* rect = parent.world().CreateGameObject(name, parent.transform())->AddComponent<RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = {300.0f, 100.0f};
    return rect->gameObject()->AddComponent<Image>();
  }
  // Returns whatever the pointer would hit at the object's own position. Getting the object itself
  // back means that nothing lies over it; anything else means it is covered or does not take the
  // pointer.
  GameObject* At(GameObject* g) { return world().Local<EventSystem>().Raycast(g->GetComponent<RectTransform>()->screenPosition()); }
  // Press and release each get a frame of their own; set within one frame, the press would never
  // be seen.
  void Click(GameObject* g) {
    const Vector2 p = g->GetComponent<RectTransform>()->screenPosition();
    world().input().SetMousePosition(p);
    world().input().SetMouseButton(0, true);
    StepFrames(1);
    world().input().SetMouseButton(0, false);
    StepFrames(1);
  }
  // Walks all objects and adds 1 for each exact name match, which is how a panel built twice would
  // show.
  int Count(const std::string& name) {
    int n = 0;
    world().ForEachObject([&](GameObject* g) { n += g->name() == name; });
    return n;
  }
};

TEST_F(AccountPanelsTest, TheIntroCoversTheFormAndThenHandsItTheKeyboard) {
  world().prefs().SetInt(LogInController::SecondIntroKey, 1);
  ASSERT_TRUE(world().LoadSceneNow("MainLoad"));
  // One of each, although SetUp registered the panels twice.
  EXPECT_EQ(Count(kSignInFormName), 1);
  EXPECT_EQ(Count(kIntroCanvasName), 1);
  // The lookup has to include inactive objects, as this one is expected to be switched off.
  GameObject* loading = world().FindIncludingInactive(kLoadingObjectsName);
  EXPECT_FALSE(loading->activeSelf()) << "held back while the intro plays";
  auto* intro = world().FindObjectOfType<LogInController>();
  ASSERT_NE(intro, nullptr);
  ASSERT_TRUE(intro->intro1Video && intro->intro1Video->clip);
  EXPECT_FALSE(intro->intro1Video->clip->cards.empty()) << "the shipped clip data reads";

  GameObject* email = world().FindIncludingInactive("EmailInput");
  GameObject* password = world().FindIncludingInactive("PasswordInput");
  StepFrames(30);
  EXPECT_NE(At(email), email) << "the disclaimer lies over the form";

  // Ends as soon as the intro does. The limit of 60 * 30 = 1800 frames makes an intro that never
  // finishes fail the next check instead of hanging the test.
  for (int i = 0; i < 60 * 30 && !intro->finished(); ++i) StepFrames(1);
  ASSERT_TRUE(intro->finished());
  EXPECT_TRUE(loading->activeSelf());
  EXPECT_EQ(At(email), email) << "the clear fade layer lets the pointer through";

  Click(email);
  // The text goes to whichever field has the focus, so the click before it is what selects the
  // e-mail field.
  world().Local<EventSystem>().SubmitText("  player@example.com ");
  StepFrames(1);
  auto* emailField = email->GetComponent<InputField>();
  EXPECT_EQ(emailField->text(), "  player@example.com ") << "blanks get in; the form trims them on sending";
  Click(password);
  world().Local<EventSystem>().SubmitText("тайна 12");
  StepFrames(1);
  auto* passwordField = password->GetComponent<InputField>();
  EXPECT_EQ(passwordField->text(), "тайна 12");
  // The password has 8 characters but 13 bytes in UTF-8, as its five Cyrillic letters take two
  // each; eight stars show that the mask counts characters.
  EXPECT_EQ(passwordField->textComponent->text, "********") << "masked, one star a character";
  // Checked again after the second text: the focus had really moved, and nothing was added to the
  // first field.
  EXPECT_EQ(emailField->text(), "  player@example.com ");
}

TEST_F(AccountPanelsTest, TheMenuBanPanelCoversEveryPanelAndTakesThePointer) {
  ASSERT_TRUE(world().LoadSceneNow("MenuScene"));
  StepFrames(2);
  GameObject* play = world().Find("MenuCanvas/PlayButton");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(At(play), play) << "not banned: the menu works";
  EXPECT_EQ(world().FindIncludingInactive("CoinsText")->GetComponent<Text>()->text, "???") << "nobody signed in";

  // Nobody is signed in, so the panel must come up from the stored record alone. The record is
  // written before the load because the scene's ban check is expected to show the panel as soon as
  // the scene is there.
  BanRecord::Store(world().prefs(), "uid-1", true);
  ASSERT_TRUE(world().LoadSceneNow("MenuScene"));
  // The reload built new objects, so the button is looked up again; the earlier pointer belongs to
  // the old scene.
  play = world().Find("MenuCanvas/PlayButton");
  auto* guard = world().FindObjectOfType<MainMenuBanCheck>();
  ASSERT_NE(guard, nullptr);
  // Checked before any frame is stepped: the menu must not be open even for one frame.
  EXPECT_TRUE(guard->panelShown());
  StepFrames(1);
  EXPECT_NE(At(play), play) << "the ban panel lies over the menu";
  EXPECT_EQ(world().FindIncludingInactive("MenuBanText")->GetComponent<Text>()->text, "Ваш аккаунт заблокирован!");
  int clicks = 0;
  play->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  // The click is aimed at the button's position and must end on the panel, so the listener is not
  // called.
  Click(play);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(play->GetComponent<Button>()->IsInteractable()) << "nor can the keyboard press it";
  auto* logout = world().FindIncludingInactive("MenuBanLogoutButton")->GetComponent<Button>();
  EXPECT_TRUE(logout->IsInteractable()) << "the panel's own way out stays open";
}

}  // namespace
}  // namespace hw::test
