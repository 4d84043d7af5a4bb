// The customisation view: the worn items and their stored choice, the tabs,
// the views' switches and turning the model by dragging.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/OpenCustomizeVarForCharacter.h"
#include "game/progression/RotateCharacterByCatomize.h"
#include "game/progression/ToCustomToMenuScript.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Drives the item store, the tab panels, the view switch and the drag rotation through their
// public fields and methods, in a real World. Objects are built inside a ConstructionScope, which
// holds back waking until it ends, so references have to be filled in before that. Tests then step
// a frame and act by direct calls or by invoking a button's onClick. What the manager remembers
// goes through the World's preferences, so two managers in one World share their choices. Results
// are read from active flags, state fields and the stored integers.
class CustomizationTest : public WorldFixture {
 protected:
  // The scope is a local, so the manager wakes as Build returns, with its three lists already
  // filled. Items are children of the model and named by index, such as Hat0 and Hat1.
  CustomizationManager* Build(int hats, int glasses, int arms) {
    World::ConstructionScope scope(world());
    auto* m = Make("Model")->AddComponent<CustomizationManager>();
    auto add = [&](std::vector<Ref<GameObject>>& list, int n, const std::string& name) {
      for (int i = 0; i < n; ++i) list.push_back(Make(name + std::to_string(i), m->transform()));
    };
    add(m->hats, hats, "Hat");
    add(m->glasses, glasses, "Glasses");
    add(m->arms, arms, "Arm");
    return m;
  }
  /// Which item of a category shows (-1: none), failing when more than one does.
  static int Worn(const std::vector<Ref<GameObject>>& items) {
    int worn = -1;
    for (size_t i = 0; i < items.size(); ++i) {
      if (!items[i]->activeSelf()) continue;
      // This check does not stop the loop: if two items are active the test fails, but the scan
      // goes on and the last active index is returned.
      EXPECT_EQ(worn, -1) << "two items worn at once";
      worn = static_cast<int>(i);
    }
    return worn;
  }
};

TEST_F(CustomizationTest, TheFirstItemsAreWornUntilAChoiceIsStoredAndResetRemovesThemAll) {
  CustomizationManager* m = Build(3, 2, 2);
  StepFrames(1);
  EXPECT_EQ(Worn(m->hats), 0);
  EXPECT_EQ(Worn(m->glasses), 0);
  EXPECT_EQ(Worn(m->arms), 0);
  m->SetHat(2);
  m->SetGlasses(7);  // outside the array: none
  EXPECT_EQ(Worn(m->hats), 2);
  EXPECT_EQ(Worn(m->glasses), -1);
  EXPECT_EQ(world().prefs().GetInt("SelectedHat"), 2);
  // The number is stored as given, not clamped or turned into -1: 7 is kept although there are two
  // pairs of glasses. The range is applied when the item is shown, which is why the second manager
  // below also shows none.
  EXPECT_EQ(world().prefs().GetInt("SelectedGlass"), 7);

  // The next menu keeps the choice.
  CustomizationManager* again = Build(3, 2, 2);
  // Both managers live in the same World and so read the same preferences. The second one was
  // never told about hat 2, so wearing it proves that the choice came from the store.
  StepFrames(1);
  EXPECT_EQ(Worn(again->hats), 2);
  EXPECT_EQ(Worn(again->glasses), -1);
  again->ResetAll();
  EXPECT_EQ(Worn(again->hats), -1);
  EXPECT_EQ(Worn(again->glasses), -1);
  EXPECT_EQ(Worn(again->arms), -1);
  // No arm was chosen in this test, so the -1 comes from ResetAll: wearing nothing is itself a
  // stored choice, different from having none stored, which would put on item 0.
  EXPECT_EQ(world().prefs().GetInt("SelectedArm"), -1);
}

TEST_F(CustomizationTest, NextHatStepsThroughTheHatsAndThenToNone) {
  CustomizationManager* m = Build(2, 1, 1);
  // With nothing stored the step lands on hat 0, not on hat 1, as if it started from none. Two
  // hats therefore make a cycle of three: 0, 1, none, then 0 again.
  m->NextHat();  // nothing stored yet
  EXPECT_EQ(Worn(m->hats), 0);
  m->NextHat();
  EXPECT_EQ(Worn(m->hats), 1);
  m->NextHat();
  EXPECT_EQ(Worn(m->hats), -1);
  m->NextHat();
  EXPECT_EQ(Worn(m->hats), 0) << "and round again";
  m->NextArms();
  EXPECT_EQ(Worn(m->arms), 0);
}

TEST_F(CustomizationTest, ATabOpensAloneAndAnyTabPressedWhileOneIsOpenClosesThemAll) {
  // The scope is held by pointer so that it can be ended in the middle of the test: the tab
  // component must not wake before its frames, buttons and panels are assigned.
  auto scope = std::make_unique<World::ConstructionScope>(world());
  auto* tabs = Make("Tabs")->AddComponent<OpenCustomizeVarForCharacter>();
  auto selected = std::make_shared<Sprite>();
  tabs->selectedRamka = selected;
  tabs->hatsRamka = Make("HatsFrame")->AddComponent<Image>();
  tabs->openHats = Make("HatsTab")->AddComponent<Button>();
  tabs->hatsPanel = Make("HatsPanel");
  tabs->organicsRamka = Make("GlassesFrame")->AddComponent<Image>();
  tabs->openOrganics = Make("GlassesTab")->AddComponent<Button>();
  tabs->organicsPanel = Make("GlassesPanel");
  scope.reset();  // wake everything built above
  StepFrames(1);
  tabs->openHats->onClick.Invoke();
  EXPECT_EQ(tabs->state, OpenCustomizeVarForCharacter::AllPanels::hats);
  EXPECT_TRUE(tabs->hatsPanel->activeSelf());
  EXPECT_FALSE(tabs->organicsPanel->activeSelf());
  EXPECT_EQ(tabs->hatsRamka->sprite, selected);
  // The hats tab is open at this point, so pressing the other tab only closes it. Opening the
  // glasses takes a second press, made at the end of the test once the state is none.
  tabs->openOrganics->onClick.Invoke();
  EXPECT_EQ(tabs->state, OpenCustomizeVarForCharacter::AllPanels::none) << "closes instead of switching";
  EXPECT_FALSE(tabs->hatsPanel->activeSelf());
  EXPECT_FALSE(tabs->organicsPanel->activeSelf());
  // An unselected frame goes back to having no sprite, which is what it had when it was built
  // here.
  EXPECT_EQ(tabs->hatsRamka->sprite, nullptr);
  tabs->openOrganics->onClick.Invoke();
  EXPECT_TRUE(tabs->organicsPanel->activeSelf());
}

TEST_F(CustomizationTest, TheViewsSwitchAndBackActsOnlyInThePlantView) {
  auto scope = std::make_unique<World::ConstructionScope>(world());
  auto* views = Make("Views")->AddComponent<ToCustomToMenuScript>();
  views->plantsCamera = Make("PlantsCamera");
  views->zombiesCamera = Make("ZombiesCamera");
  views->menuCamera = Make("MenuCamera");
  views->menuCanvasObj = Make("MenuCanvas");
  views->castomizeCanvasObj = Make("CustomCanvas");
  views->notCustomizeUIElements = {Make("Overview")};
  views->customizeUIElements = {Make("ItemPanel")};
  // The controller is here for its bool parameter, which is read back after StartEditing. Its one
  // state has no motion and no transitions, so the flag changes nothing else.
  auto c = AnimatorController::Create("CustomCamera");
  c->AddBool("DoCustomBool");
  c->AddState("Idle", nullptr);
  views->plantsCameraAnimator = views->plantsCamera->AddComponent<Animator>(c);
  scope.reset();  // wake everything built above
  StepFrames(1);
  using S = ToCustomToMenuScript::AllStates;
  // The menu camera and menu canvas go together and the customise canvas is their opposite, so
  // three flags describe all five objects.
  auto shows = [&](bool plants, bool zombies, bool menu) {
    EXPECT_EQ(views->plantsCamera->activeSelf(), plants);
    EXPECT_EQ(views->zombiesCamera->activeSelf(), zombies);
    EXPECT_EQ(views->menuCamera->activeSelf(), menu);
    EXPECT_EQ(views->menuCanvasObj->activeSelf(), menu);
    EXPECT_EQ(views->castomizeCanvasObj->activeSelf(), !menu);
  };
  shows(false, false, true);
  views->SwitchCustomizedHero();
  EXPECT_EQ(views->currentState, S::Menu) << "no hero to switch in the menu";
  views->ShowPlantsCustomization();
  shows(true, false, false);
  views->StartEditing();
  EXPECT_TRUE(views->isCustomizePlants);
  EXPECT_TRUE(views->plantsCameraAnimator->GetBool("DoCustomBool"));
  EXPECT_FALSE(views->notCustomizeUIElements[0]->activeSelf());
  EXPECT_TRUE(views->customizeUIElements[0]->activeSelf());
  // Back has two levels in the plant view: while items are edited it ends the editing and stays in
  // the view, and the next call would lead to the menu.
  views->Back();
  EXPECT_EQ(views->currentState, S::PlantsCustomization) << "the first back leaves the item editing";
  EXPECT_FALSE(views->isCustomizePlants);
  EXPECT_TRUE(views->notCustomizeUIElements[0]->activeSelf());
  views->SwitchCustomizedHero();
  shows(false, true, false);
  views->Back();
  EXPECT_EQ(views->currentState, S::ZombiesCustomization) << "back does nothing in the zombie view";
  // The way out of the zombie view leads through the plant view: switch the hero first, then go
  // back.
  views->SwitchCustomizedHero();
  views->Back();
  shows(false, false, true);
  EXPECT_EQ(views->currentState, S::Menu);
}

TEST_F(CustomizationTest, DraggingTurnsTheModel) {
  auto scope = std::make_unique<World::ConstructionScope>(world());
  GameObject* holder = Make("Holder");
  auto* turn = Make("DragArea")->AddComponent<RotateCharacterByCatomize>();
  turn->characterHolder = holder->transform();
  scope.reset();  // wake everything built above
  StepFrames(1);
  PointerEventData e;
  e.position = {100.0f, 50.0f};
  // The press fixes the starting point at x = 100. The drags that follow are measured from the
  // previous position, not from this one.
  turn->OnPointerDown(e);
  e.position = {150.0f, 60.0f};
  turn->OnDrag(e);
  e.position = {130.0f, 60.0f};
  turn->OnDrag(e);
  // The two drags move +50 and then -20, so 30 * 2.0 * 0.1 gives 6 degrees. The vertical move from
  // 50 to 60 adds nothing.
  EXPECT_FLOAT_EQ(turn->currentXRotation, (50.0f - 20.0f) * 2.0f * 0.1f);
  // The drag only changes the stored angle; the holder is checked after a frame. Dragging to the
  // right gives a negative yaw, hence -6 below.
  StepFrames(1);
  const Vector3 facing = holder->transform()->forward();
  const Vector3 expected = Quaternion::Euler(0.0f, -6.0f, 0.0f) * Vector3::forward();
  EXPECT_NEAR(facing.x, expected.x, 1e-5f);
  EXPECT_NEAR(facing.z, expected.z, 1e-5f);
  // After a reset and a frame the holder faces straight ahead again, so z returns to 1.
  turn->ResetCamera();
  StepFrames(1);
  EXPECT_NEAR(holder->transform()->forward().z, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace hw::test
