#include "content/accounts/AccountPanels.h"

#include "content/accounts/IntroClips.h"
#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/common/ScenePanels.h"
#include "content/models/Icons.h"
#include "content/startup/StartupScene.h"
#include "engine/core/World.h"
#include "engine/fx/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/AuthManager.h"
#include "game/accounts/LogInController.h"
#include "game/accounts/MainMenuBanCheck.h"
#include "game/accounts/MenuSignInEntry.h"
#include "game/accounts/UIManager.h"
#include "game/online/ConnectToServer.h"

namespace hw {

namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};
const Color kPanelColour(0.08f, 0.12f, 0.09f, 0.92f);
const Color kQuietButtonColour(0.35f, 0.38f, 0.35f);
const Color kBanColour(0.25f, 0.03f, 0.03f, 0.97f);

struct Registered {
  bool done = false;
};

Image* FullScreen(GameObject& parent, const std::string& name, Color colour) {
  Image* image = UiImage(parent, name, kCentre, {}, {}, colour);
  image->rectTransform()->Stretch();
  return image;
}

}  // namespace

void RegisterAccountPanels(World& world) {
  auto& registered = world.Local<Registered>();
  if (registered.done) return;
  registered.done = true;
  auto& panels = world.Local<ScenePanels>();
  panels.Add("MainLoad", BuildSignInPanel);
  panels.Add("MainLoad", BuildIntroPanel);
  panels.Add("MenuScene", BuildWalletLine);
  panels.Add("MenuScene", BuildMenuSignIn);
  panels.Add("MenuScene", BuildMenuBanGuard);
}

// ---------------------------------------------------------------- start-up scene

namespace {

/// The form with its ban panel over the whole scene; `anchor` and `at` place the form on `canvas`.
AuthManager* SignInForm(GameObject& canvas, Vector2 anchor, Vector2 at) {
  Image* panel = Panel(canvas, kSignInFormName, anchor, at, {580.0f, 520.0f}, kPanelColour);
  GameObject& form = *panel->gameObject();
  auto* auth = form.AddComponent<AuthManager>();
  UiLabel(form, "SignInTitle", kCentre, {0.0f, 215.0f}, {540.0f, 56.0f}, "Аккаунт", 40.0f);
  // E-mail as a plain field: blanks typed or pasted around it are allowed in and trimmed on sending.
  const Vector2 field{540.0f, 68.0f};
  auth->emailInput = MenuInput(form, "EmailInput", kCentre, {0.0f, 140.0f}, field, "E-mail");
  auth->emailInput->SetCharacterLimit(254);
  auth->passwordInput = MenuInput(form, "PasswordInput", kCentre, {0.0f, 60.0f}, field, "Пароль");
  auth->passwordInput->contentType = InputField::ContentType::Password;
  auth->passwordInput->SetCharacterLimit(128);
  auth->loginButton = MenuButton(form, "LoginButton", kCentre, {-137.0f, -25.0f}, {255.0f, 76.0f}, "Войти");
  auth->registerButton =
      MenuButton(form, "RegisterButton", kCentre, {137.0f, -25.0f}, {255.0f, 76.0f}, "Регистрация");
  auth->statusText = UiLabel(form, "SignInStatus", kCentre, {0.0f, -110.0f}, {540.0f, 64.0f}, "", 26.0f);
  auth->logoutButton =
      MenuButton(form, "LogoutButton", kCentre, {-137.0f, -195.0f}, {255.0f, 60.0f}, "Выйти", kQuietButtonColour);
  auth->withoutAccountButton = MenuButton(form, kWithoutAccountButtonName, kCentre, {137.0f, -195.0f},
                                          {255.0f, 60.0f}, "Без аккаунта", kQuietButtonColour);
  // Over the whole scene, drawn after the form: its logout is the only way on for a banned player.
  Image* ban = FullScreen(canvas, kSignInBanPanelName, kBanColour);
  UiLabel(*ban->gameObject(), "SignInBanText", kCentre, {0.0f, 80.0f}, {1400.0f, 90.0f}, "Ваш аккаунт заблокирован!", 56.0f);
  auth->bannedLogoutButton = MenuButton(*ban->gameObject(), "BannedLogoutButton", kCentre, {0.0f, -80.0f},
                                        {320.0f, 80.0f}, "Выйти", kQuietButtonColour);
  auth->banPanel = ban->gameObject();
  return auth;
}

}  // namespace

void BuildSignInPanel(World& world, GameObject& canvas) {
  World::ConstructionScope scope(world);
  // Right of the loading notice and below the scene's title, so no label of either is covered.
  AuthManager* auth = SignInForm(canvas, kCentre, {660.0f, -220.0f});
  // A player typing into the form keeps the loading screen until the form is sent or left.
  GameObject* loading = world.FindIncludingInactive(kLoadingObjectsName);
  if (auto* connect = loading ? loading->GetComponent<ConnectToServer>() : nullptr) {
    Ref<AuthManager> signIn(auth);
    connect->holdWhile = [signIn] { return signIn && signIn->FormInUse(); };
  }
}

void BuildIntroPanel(World& world, GameObject& /*canvas*/) {
  World::ConstructionScope scope(world);
  const IntroData intro = LoadIntro(world.log());
  GameObject* layer = FullScreenCanvas(world, kIntroCanvasName, kIntroSortingOrder);
  auto* controller = layer->AddComponent<LogInController>();

  GameObject* disclaimer = FullScreen(*layer, "Disclaimer", Color::black())->gameObject();
  UiLabel(*disclaimer, "DisclaimerTitle", kCentre, {0.0f, 140.0f}, {1400.0f, 90.0f}, intro.disclaimerTitle, 64.0f);
  UiLabel(*disclaimer, "DisclaimerText", kCentre, {0.0f, -40.0f}, {1400.0f, 240.0f}, intro.disclaimerText, 38.0f);
  controller->disclaimerObject = disclaimer;

  auto clipObject = [&](const std::string& name, std::shared_ptr<VideoClip> clip) {
    Image* screen = FullScreen(*layer, name, Color::black());
    auto* player = screen->gameObject()->AddComponent<VideoPlayer>();
    player->clip = std::move(clip);
    player->targetImage = screen;
    player->targetTitle = UiLabel(*screen->gameObject(), name + "Title", kCentre, {0.0f, 60.0f}, {1700.0f, 180.0f}, "", 96.0f);
    player->targetSubtitle =
        UiLabel(*screen->gameObject(), name + "Subtitle", kCentre, {0.0f, -110.0f}, {1500.0f, 90.0f}, "", 40.0f);
    return player;
  };
  controller->intro1Video = clipObject("Intro1", intro.intro1);
  controller->intro1Object = controller->intro1Video->gameObject();
  controller->intro2Video = clipObject("Intro2", intro.intro2);
  controller->intro2Object = controller->intro2Video->gameObject();

  // The black layer sits over the clips; the skip buttons over it, so they can be pressed while it fades.
  Image* black = FullScreen(*layer, "FadeLayer", Color::black());
  controller->fadeGroup = black->gameObject()->AddComponent<CanvasGroup>();
  const Vector2 corner{1.0f, 0.0f}, at{-180.0f, 80.0f}, size{280.0f, 80.0f};
  const Color skipColour(0.2f, 0.22f, 0.2f, 0.85f);
  controller->skipIntro1Button = MenuButton(*layer, "SkipIntro1Button", corner, at, size, "Пропустить", skipColour);
  controller->skipIntro2Button = MenuButton(*layer, "SkipIntro2Button", corner, at, size, "Пропустить", skipColour);
  // Hidden before anything starts, so the loading screen's check waits for the intro's end.
  controller->loadingObjects = world.FindIncludingInactive(kLoadingObjectsName);
  if (controller->loadingObjects) controller->loadingObjects->SetActive(false);
}

// ---------------------------------------------------------------- menu

void BuildMenuBanGuard(World& world, GameObject& /*canvas*/) {
  World::ConstructionScope scope(world);
  GameObject* layer = FullScreenCanvas(world, kMenuBanGuardName, kBanPanelSortingOrder);
  auto* guard = layer->AddComponent<MainMenuBanCheck>();
  Image* panel = FullScreen(*layer, kMenuBanPanelName, kBanColour);
  // The message is the panel's first label: the guard writes banMessage into it.
  UiLabel(*panel->gameObject(), "MenuBanText", kCentre, {0.0f, 80.0f}, {1400.0f, 90.0f}, "", 56.0f);
  guard->logoutButton =
      MenuButton(*panel->gameObject(), "MenuBanLogoutButton", kCentre, {0.0f, -80.0f}, {320.0f, 80.0f}, "Выйти", kQuietButtonColour);
  guard->banPanel = panel->gameObject();
}

void BuildMenuSignIn(World& world, GameObject& canvas) {
  World::ConstructionScope scope(world);
  // Left of the wallet line; the form takes the profile editor's place under it.
  GameObject* holder = UiRect(canvas, kMenuSignInName, {1.0f, 1.0f}, {}, {0.0f, 0.0f})->gameObject();
  auto* entry = holder->AddComponent<MenuSignInEntry>();
  entry->openButton = MenuButton(canvas, kMenuSignInButtonName, {1.0f, 1.0f}, {-500.0f, -56.0f}, {260.0f, 76.0f}, "Войти");
  AuthManager* auth = SignInForm(canvas, {1.0f, 1.0f}, {-310.0f, -374.0f});
  entry->closeButton = auth->withoutAccountButton;
  entry->form = auth->gameObject()->transform()->parent()->gameObject();
  entry->profilePanel = world.FindIncludingInactive("ProfilePanel");
  // The form's own Start hides it, but that runs only once the form is opened.
  auth->banPanel->SetActive(false);
}

void BuildWalletLine(World& world, GameObject& canvas) {
  World::ConstructionScope scope(world);
  const Vector2 topRight{1.0f, 1.0f};
  RectTransform* line = UiRect(canvas, kWalletLineName, topRight, {-190.0f, -56.0f}, {320.0f, 76.0f});
  Image* back = line->gameObject()->AddComponent<Image>();
  back->color = Color(0.1f, 0.1f, 0.08f, 0.75f);
  back->raycastTarget = false;
  Image* coin = UiImage(*line->gameObject(), "CoinIcon", {0.0f, 0.5f}, {44.0f, 0.0f}, {48.0f, 48.0f}, Color(1.0f, 0.82f, 0.2f));
  coin->raycastTarget = false;
  coin->sprite = DiscIcon("Coin", 64);  // a coin, not a square
  Text* amount = UiLabel(*line->gameObject(), "CoinsText", kCentre, {30.0f, 0.0f}, {220.0f, 60.0f}, "???", 36.0f);
  amount->alignment = TextAlignment::Right;
  auto* wallet = line->gameObject()->AddComponent<UIManager>();
  wallet->coinsText = amount;
}

}  // namespace hw
