// The menu's "Выход", worked with the mouse: it asks before the game ends,
// staying closes the question, and only its own "Выйти" ends the application.
#include <gtest/gtest.h>

#include "content/menu/MenuScene.h"
#include "engine/core/World.h"
#include "tests/support/UiClicks.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class MenuQuitPanelTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterMenuScene(world());
    ASSERT_TRUE(world().LoadSceneNow("MenuScene"));
    StepFrames(2);
  }
  bool Shown(const std::string& name) {
    GameObject* g = world().FindIncludingInactive(name);
    return g && g->activeInHierarchy();
  }
};

TEST_F(MenuQuitPanelTest, QuitAsksFirstStayingClosesTheQuestionAndOnlyItsQuitEndsTheGame) {
  EXPECT_FALSE(Shown(kQuitPanelName));
  ASSERT_TRUE(ClickObject(world(), "QuitButton"));
  EXPECT_TRUE(Shown(kQuitPanelName));
  EXPECT_FALSE(world().quitRequested()) << "the first press only asks";

  ASSERT_TRUE(ClickObject(world(), kQuitCancelName));
  EXPECT_FALSE(Shown(kQuitPanelName));
  EXPECT_FALSE(world().quitRequested());

  ASSERT_TRUE(ClickObject(world(), "QuitButton"));
  ASSERT_TRUE(ClickObject(world(), kQuitConfirmName));
  EXPECT_TRUE(world().quitRequested());
}

}  // namespace
}  // namespace hw::test
