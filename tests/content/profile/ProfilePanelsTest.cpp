// The profile editor and the notice panel in a bare "MenuScene": what a fresh
// install shows, saving, the locks, the name and picture checks, and that an
// address saved unchanged is not downloaded again.
#include "content/common/ScenePanels.h"
#include "content/profile/ProfilePanels.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/platform/NetworkReachability.h"
#include "game/accounts/NotificationManager.h"
#include "game/accounts/PlayerProfileManager.h"
#include "game/accounts/PlayerProfileUI.h"
#include "tests/game/accounts/AccountsKit.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestPictures.h"

namespace hw::test {
namespace {

class ProfilePanelsTest : public AccountsFixture {
 protected:
  /// A World on the embedded backend with the profile manager and a bare menu scene holding the panels.
  std::unique_ptr<World> MenuWorld(const std::string& name) {
    auto world = EmbeddedWorld(name);
    AddProfileAndMenu(*world);
    world->StepSeconds(0.2f, kFrame);  // the manager picks the backend up
    return world;
  }
  static void AddProfileAndMenu(World& world) {
    world.CreateGameObject("Services")->AddComponent<PlayerProfileManager>();
    AddMenu(world);
  }
  static void AddMenu(World& world) {
    RegisterProfilePanels(world);
    world.RegisterScene("MenuScene", [](World& w) {
      GameObject* canvas = w.CreateGameObject("Canvas");
      canvas->AddComponent<RectTransform>();
      canvas->AddComponent<Canvas>();
      w.Local<ScenePanels>().BuildInto("MenuScene", w, *canvas);
    });
  }
  PlayerProfileUI* OpenMenu(World& world) {
    EXPECT_TRUE(world.LoadSceneNow("MenuScene"));
    world.StepFrames(2, kFrame);
    return world.FindObjectOfType<PlayerProfileUI>();
  }
  /// Presses save and steps until the editor has finished with it.
  void Save(World& world, PlayerProfileUI& ui) {
    ui.saveButton->onClick.Invoke();
    EXPECT_TRUE(StepUntil(world, [&] { return ui.saveButton->interactable; }));
  }
  static std::string Status(const PlayerProfileUI& ui) { return ui.statusText->text; }
  LocalHttpServer http_;
};

TEST_F(ProfilePanelsTest, AFreshInstallThenTheFirstSave) {
  auto world = MenuWorld("w");
  const std::string uid = SignUp(*world, "menu@example.com");
  PlayerProfileUI* ui = OpenMenu(*world);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->customIdDisplay->text, "ID: Генерируется...");
  EXPECT_EQ(ui->playerNameDisplay->text, "Player");
  EXPECT_EQ(ui->usernameInputField->text(), "Player");
  EXPECT_EQ(ui->avatarButtons.size(), ui->availableAvatars.size());
  EXPECT_GE(ui->availableAvatars.size(), 4u);
  EXPECT_EQ(ui->currentAvatarDisplay->sprite, ui->availableAvatars[0]);
  EXPECT_TRUE(ui->saveButton->interactable);

  // Choosing a built-in avatar clears an address typed before.
  ui->avatarUrlInputField->SetText("https://example.com/typed.png");
  ui->selectedAvatarUrl = "https://example.com/typed.png";
  ui->avatarButtons[2]->onClick.Invoke();
  EXPECT_EQ(ui->selectedAvatarIndex, 2);
  EXPECT_EQ(ui->selectedAvatarUrl, "");
  EXPECT_EQ(ui->avatarUrlInputField->text(), "");
  EXPECT_EQ(ui->currentAvatarDisplay->sprite, ui->availableAvatars[2]);
  EXPECT_EQ(Status(*ui), "Выбрана аватарка №2.");

  ui->usernameInputField->SetText("  Редиска  ");
  Save(*world, *ui);
  EXPECT_EQ(Status(*ui), "<color=green>Успешно обновлено!</color>");
  EXPECT_EQ(ui->customIdDisplay->text, "ID: " + uid);
  EXPECT_EQ(ui->playerNameDisplay->text, "Редиска");
  const backend::DataSnapshot stored = Read(*world, "PlayerStats/" + uid);
  EXPECT_EQ(stored.value["username"], "Редиска") << "without the blanks around it";
  EXPECT_EQ(stored.value["avatarIndex"], 2);

  // The menu opened again shows the saved profile.
  PlayerProfileUI* reopened = OpenMenu(*world);
  EXPECT_EQ(reopened->customIdDisplay->text, "ID: " + uid);
  EXPECT_EQ(reopened->selectedAvatarIndex, 2);
}

TEST_F(ProfilePanelsTest, TheEditorIsLockedOfflineAndSignedOut) {
  struct Case {
    const char* what;
    bool signIn;
    bool online;
    const char* status;
  };
  for (const Case c : {Case{"offline", true, false, "Режим оффлайн. Редактирование заблокировано."},
                       Case{"signed out", false, true, "Войдите в аккаунт, чтобы изменить профиль."}}) {
    SCOPED_TRACE(c.what);
    auto world = MenuWorld(c.signIn ? "in" : "out");
    if (c.signIn) SignUp(*world, "locked@example.com");
    world->Local<NetworkReachability>().SetOverride(c.online ? NetworkReachabilityState::ReachableViaLocalAreaNetwork
                                                               : NetworkReachabilityState::NotReachable);
    PlayerProfileUI* ui = OpenMenu(*world);
    EXPECT_EQ(Status(*ui), c.status);
    EXPECT_FALSE(ui->saveButton->interactable);
    EXPECT_FALSE(ui->usernameInputField->interactable);
    EXPECT_FALSE(ui->avatarUrlInputField->interactable);
    for (auto& b : ui->avatarButtons) EXPECT_FALSE(b->interactable);
    ui->SelectAvatar(1);
    EXPECT_EQ(ui->selectedAvatarIndex, 0) << "choosing is refused too";
    ui->SaveProfile();
    EXPECT_EQ(Status(*ui), c.status);
  }
}

TEST_F(ProfilePanelsTest, WithoutAccountsTheEditorIsLockedAndShowsTheFirstFace) {
  // A run that started no accounts (a --frames run without a backend) has no profile manager.
  auto world = MakeWorld(1, "bare");
  AddMenu(*world);
  PlayerProfileUI* ui = OpenMenu(*world);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->currentAvatarDisplay->sprite, ui->availableAvatars[0]) << "not an empty white frame";
  EXPECT_FALSE(ui->usernameInputField->interactable);
}

TEST_F(ProfilePanelsTest, AMenuOpenedInTheRunsFirstFrameWithAKeptSessionIsEditable) {
  {
    auto first = EmbeddedWorld("device");
    SignUp(*first, "kept@example.com");
  }
  // The next run of the game on the device: signed in from the start, the menu built at once.
  auto world = EmbeddedWorld("device");
  AddProfileAndMenu(*world);
  PlayerProfileUI* ui = OpenMenu(*world);
  EXPECT_TRUE(ui->saveButton->interactable);
  EXPECT_NE(Status(*ui), "Войдите в аккаунт, чтобы изменить профиль.");
}

TEST_F(ProfilePanelsTest, ANameOfBlanksIsRefused) {
  auto world = MenuWorld("w");
  const std::string uid = SignUp(*world, "blank@example.com");
  PlayerProfileUI* ui = OpenMenu(*world);
  ui->usernameInputField->SetText(" \t  ");
  ui->SaveProfile();
  EXPECT_EQ(Status(*ui), "Имя не может быть пустым!");
  world->StepFrames(5, kFrame);
  EXPECT_FALSE(Read(*world, "PlayerStats/" + uid).exists);
}

TEST_F(ProfilePanelsTest, PictureAddressesAreCheckedAndAnUnchangedOneIsNotFetchedAgain) {
  auto world = MenuWorld("w");
  const std::string uid = SignUp(*world, "pic@example.com");
  http_.Set("/ok.bmp", {200, BmpPicture(256, 256)});
  http_.Set("/wide.bmp", {200, BmpPicture(257, 256)});
  PlayerProfileUI* ui = OpenMenu(*world);
  ui->avatarUrlInputField->SetText(http_.Url("/ok.bmp"));
  Save(*world, *ui);
  EXPECT_EQ(Status(*ui), "<color=green>Успешно обновлено!</color>");
  EXPECT_EQ(Read(*world, "PlayerStats/" + uid).value["avatarUrl"], http_.Url("/ok.bmp"));
  ASSERT_TRUE(ui->currentAvatarDisplay->sprite && ui->currentAvatarDisplay->sprite->texture);
  EXPECT_EQ(ui->currentAvatarDisplay->sprite->texture->width, 256);

  // Saved again with the same address (a new name): no second download.
  ui->usernameInputField->SetText("Снова");
  Save(*world, *ui);
  EXPECT_EQ(Status(*ui), "<color=green>Успешно обновлено!</color>");
  EXPECT_EQ(http_.Requests("/ok.bmp"), 1);

  // A picture too wide: refused, the address goes back to the saved one, nothing written.
  ui->avatarUrlInputField->SetText(http_.Url("/wide.bmp"));
  ui->usernameInputField->SetText("Третий");
  Save(*world, *ui);
  EXPECT_EQ(Status(*ui), "<color=red>Ошибка! Ссылка невалидна или картинка больше 256x256.</color>");
  EXPECT_EQ(ui->avatarUrlInputField->text(), http_.Url("/ok.bmp"));
  EXPECT_EQ(ui->selectedAvatarUrl, http_.Url("/ok.bmp"));
  EXPECT_EQ(Read(*world, "PlayerStats/" + uid).value["username"], "Снова");

  // Another scheme: refused without a request.
  ui->avatarUrlInputField->SetText("ftp://127.0.0.1/x.bmp");
  Save(*world, *ui);
  EXPECT_EQ(Status(*ui), "<color=red>Ошибка! Ссылка невалидна или картинка больше 256x256.</color>");
  EXPECT_EQ(http_.TotalRequests(), 2);
}

TEST_F(ProfilePanelsTest, TheNoticePanelIsThereAndHidden) {
  auto world = MenuWorld("w");
  OpenMenu(*world);
  auto* notices = world->FindObjectOfType<NotificationManager>();
  ASSERT_NE(notices, nullptr);
  ASSERT_TRUE(notices->notificationPanel && notices->titleText && notices->messageText && notices->closeButton &&
              notices->linkButton);
  EXPECT_FALSE(notices->notificationPanel->activeSelf());
}

}  // namespace
}  // namespace hw::test
