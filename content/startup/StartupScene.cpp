/*
 * Puts the start screen together in code and hands its pieces to ConnectToServer as plain
 * pointers. BuildMainLoad works from back to front: camera, canvas, backdrop and titles, then the
 * loading objects, then the black overlay. The component has to exist before its notice is built,
 * because LoadingNotice stores the bar in it. ScenePanels come last, when the canvas and the
 * loading objects are there to be found.
 */
#include "content/startup/StartupScene.h"

#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/common/ScenePanels.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/online/ConnectToServer.h"

namespace hw {

namespace {

const Color kNight{0.05f, 0.09f, 0.06f};

/// "Загрузка..." over a bar that fills as the check and the fade go on.
GameObject* LoadingNotice(GameObject& parent, ConnectToServer& connect) {
  // On a dark band, so the flowers of the backdrop do not show through the text.
  Image* band = UiImage(parent, "LoadingNotice", {0.5f, 0.0f}, {0.0f, 170.0f}, {700.0f, 130.0f}, Color(0, 0, 0, 0.35f));
  // The band and both bar images are only for show, so they must not catch clicks meant for
  // something behind them.
  band->raycastTarget = false;
  RectTransform* notice = band->rectTransform();
  UiLabel(*notice->gameObject(), "LoadingText", {0.5f, 1.0f}, {0.0f, -30.0f}, {600.0f, 56.0f}, "Загрузка...", 40.0f);
  UiImage(*notice->gameObject(), "LoadingBarBack", {0.5f, 0.0f}, {0.0f, 22.0f}, {600.0f, 18.0f}, Color(0, 0, 0, 0.5f))
      ->raycastTarget = false;
  // At 592 by 12 over a back of 600 by 18, the bar leaves a dark rim showing around it.
  Image* bar = UiImage(*notice->gameObject(), "LoadingBar", {0.5f, 0.0f}, {0.0f, 22.0f}, {592.0f, 12.0f},
                       Color(0.95f, 0.82f, 0.3f));
  // Filled mode is what makes the fill amount count: at 0.5 half of the bar's width is drawn. It
  // starts at 0, so the bar is empty until ConnectToServer moves it.
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->raycastTarget = false;
  bar->SetFillAmount(0.0f);
  connect.loadingBar = bar;
  return notice->gameObject();
}

// Carries the panel's parts from NoInternetPanel to BuildMainLoad, which copies them into
// ConnectToServer; it owns none of them.
struct NoInternet {
  GameObject* panel = nullptr;
  Button* retry = nullptr;
  Button* offline = nullptr;
};

NoInternet NoInternetPanel(World& w, GameObject& parent) {
  NoInternet out;
  Image* panel = Panel(parent, kNoInternetPanelName, {0.5f, 0.5f}, {0.0f, -130.0f}, {720.0f, 380.0f});
  GameObject* body = panel->gameObject();
  // Panel returns the inner body, whose parent is the rim. The rim is what gets switched on and
  // off, so that frame and contents go together.
  out.panel = body->transform()->parent()->gameObject();
  UiLabel(*body, "NoInternetTitle", {0.5f, 1.0f}, {0.0f, -60.0f}, {660.0f, 64.0f}, "Нет подключения к интернету", 42.0f)
      ->color = Color(1.0f, 0.75f, 0.45f);
  UiLabel(*body, "NoInternetText", {0.5f, 1.0f}, {0.0f, -140.0f}, {660.0f, 80.0f},
          "Проверьте сеть и повторите попытку или играйте без сети.", 30.0f);
  out.retry = MenuButton(*body, kRetryButtonName, {0.5f, 0.0f}, {-170.0f, 80.0f}, {300.0f, 90.0f}, "Повторить");
  out.offline = MenuButton(*body, kOfflineButtonName, {0.5f, 0.0f}, {170.0f, 80.0f}, {300.0f, 90.0f},
                           "Играть без сети", Color(0.55f, 0.45f, 0.2f));
  // The source sits under the body, so it belongs to the panel and can be found from there by a
  // search of its children.
  auto* sound = w.CreateGameObject("NoInternetSound", body->transform())->AddComponent<AudioSource>();
  sound->playOnAwake = false;
  sound->clip = w.Local<AudioClipLibrary>().Add("NoInternetBeep", 0.4f);
  out.panel->SetActive(false);
  return out;
}

void BuildMainLoad(World& w) {
  w.Local<EventSystem>();
  ScreenCamera(w, kNight);
  GameObject* canvas = FullScreenCanvas(w, kStartCanvasName, 0);
  BackdropPalette dusk;
  dusk.skyTop = {0.10f, 0.16f, 0.32f};
  dusk.skyBottom = {0.55f, 0.42f, 0.45f};
  dusk.farHills = {0.14f, 0.24f, 0.16f};
  dusk.nearHills = {0.08f, 0.17f, 0.09f};
  dusk.accent = {0.98f, 0.78f, 0.45f};
  dusk.sun = {0.86f, 0.88f};  // the moon clear of the title
  Backdrop(*canvas, PaintBackdrop("MainLoadBackdrop", dusk, 7));
  TitleText(*canvas, "Title", {0.5f, 0.72f}, {}, {1400.0f, 200.0f}, "HEDGEWATCH", 150.0f);
  UiLabel(*canvas, "Subtitle", {0.5f, 0.72f}, {0.0f, -130.0f}, {1200.0f, 60.0f}, "Растения на страже сада", 38.0f)
      ->color = Color(0.92f, 0.95f, 0.85f);

  GameObject* loading = UiRect(*canvas, kLoadingObjectsName, {0.5f, 0.5f}, {}, {1920.0f, 1080.0f})->gameObject();
  auto* connect = loading->AddComponent<ConnectToServer>();
  // Besides returning the notice, this call sets connect->loadingBar.
  connect->loadUvedObj = LoadingNotice(*loading, *connect);
  const NoInternet noInternet = NoInternetPanel(w, *loading);
  connect->noInternetPanel = noInternet.panel;
  connect->retryButton = noInternet.retry;
  connect->offlineButton = noInternet.offline;
  // The panel was switched off when it was built, so the search must include inactive objects
  // (true) or it would miss the source.
  connect->audioSource = noInternet.panel->GetComponentInChildren<AudioSource>(true);
  KeyboardFocus(*canvas);

  // The overlay takes its fade time from ConnectToServer's own constant, so changing it there
  // keeps the two in step.
  GameObject* black = BlackOverlay(w, ConnectToServer::kFadeSeconds);
  connect->black = black;
  connect->animatorBlack = black->GetComponent<Animator>();

  // Sign-in, the intro and whatever else other parts of the game show here.
  w.Local<ScenePanels>().BuildInto(kMainLoadSceneName, w, *canvas);
}

}  // namespace

void RegisterMainLoadScene(World& world) { world.RegisterScene(kMainLoadSceneName, BuildMainLoad); }

}  // namespace hw
