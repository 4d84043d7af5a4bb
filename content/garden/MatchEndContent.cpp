#include "content/garden/MatchEndContent.h"

#include <string>

#include "content/common/InterfaceParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/garden/end/CoinsInLeaveHedgewatchEnd.h"
#include "game/garden/end/DepartureCameraFlight.h"
#include "game/garden/end/EvocuationScript.h"
#include "game/progression/CoinsRewardNoti.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/RewardItem.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr int kWinSortingOrder = 50;
constexpr int kRewardSortingOrder = 12;
/// Drawn over every other camera of the scene.
constexpr float kDepartureCameraDepth = 100.0f;
// Serves as both the length of the hide clip and the time of its event, so a row is destroyed just
// as its fade-out ends. Change both together through this constant.
constexpr float kNoticeHideSeconds = 0.35f;

const Color kPanelBack{0.05f, 0.1f, 0.05f, 0.85f};
const Color kGold{1.0f, 0.84f, 0.25f};

GameObject* OverlayCanvas(World& w, const std::string& name, int sortingOrder) {
  GameObject* g = w.CreateGameObject(name);
  g->AddComponent<RectTransform>();
  g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  g->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  return g;
}

// "Waiting" has no clip, so nothing moves until "End" is set. No transition leads back, so a
// departure runs once per animator.
std::shared_ptr<AnimatorController> DepartureController() {
  auto c = AnimatorController::Create("Departure");
  c->AddBool("End");
  c->AddState("Waiting", nullptr);
  c->AddState("Departing", AnimationClip::Create("Departure", 7.0f));
  c->AddTransition("Waiting", "Departing").If("End");
  return c;
}

std::shared_ptr<AnimatorController> NoticeController() {
  auto c = AnimatorController::Create("RewardNotice");
  c->AddBool("Start");
  c->AddBool("Hide");
  c->AddState("Idle", nullptr);
  c->AddState("Shown", AnimationClip::Create("NoticeIn", 0.25f));
  auto hide = AnimationClip::Create("NoticeOut", kNoticeHideSeconds);
  hide->AddEvent(kNoticeHideSeconds, "DestroyMe");
  c->AddState("Hiding", hide);
  c->AddTransition("Idle", "Shown").If("Start");
  // A notice may be told to hide before it was ever shown. Without this way out of "Idle" it would
  // not reach the clip whose event calls DestroyMe, and the row would stay.
  c->AddTransition("Idle", "Hiding").If("Hide");
  c->AddTransition("Shown", "Hiding").If("Hide");
  return c;
}

// The focus is set first because the aim is taken from it, and the position before LookAt because
// the direction depends on where the camera stands. The aim is one up-vector above the zone's
// position. The object ends switched off, so its high depth doesn't cover the match view before
// the departure.
GameObject* DepartureCamera(World& w, int n, GameObject& zone) {
  GameObject* g = w.CreateGameObject("DepartureCamera" + std::to_string(n));
  auto* flight = g->AddComponent<DepartureCameraFlight>();
  flight->focus = zone.transform()->position();
  g->transform()->SetPosition(flight->PositionAt(0.0f));
  g->transform()->LookAt(flight->focus + Vector3::up());
  g->AddComponent<Camera>()->depth = kDepartureCameraDepth;
  flight->animator = g->AddComponent<Animator>(DepartureController());
  g->SetActive(false);
  return g;
}

// Plain pointers to objects created in the world. Canvas and panel are switched separately, and
// both must be on for the panel to show.
struct WinPanel {
  GameObject* canvas = nullptr;
  GameObject* panel = nullptr;
};

WinPanel BuildWinPanel(World& w) {
  WinPanel out;
  out.canvas = OverlayCanvas(w, "WinCanvas", kWinSortingOrder);
  Image* panel = UiImage(*out.canvas, kWinPanelName, {0.5f, 0.5f}, {}, {720.0f, 380.0f}, kPanelBack);
  out.panel = panel->gameObject();
  UiLabel(*out.panel, "WinTitle", {0.5f, 1.0f}, {0.0f, -70.0f}, {680.0f, 90.0f}, "ПОБЕДА!", 64.0f)->color = kGold;
  UiLabel(*out.panel, "WinSubtitle", {0.5f, 1.0f}, {0.0f, -140.0f}, {680.0f, 50.0f}, "Сад спасён, эвакуация завершена", 30.0f);

  RectTransform* summary = UiRect(*out.panel, "CoinSummary", {0.5f, 0.35f}, {}, {600.0f, 90.0f});
  auto* coins = summary->gameObject()->AddComponent<CoinsInLeaveHedgewatchEnd>();
  RectTransform* total = UiRect(*summary->gameObject(), "TotalCoins", {0.5f, 0.5f}, {}, {600.0f, 90.0f});
  UiLabel(*total->gameObject(), "TotalCoinsCaption", {0.5f, 0.5f}, {-90.0f, 0.0f}, {300.0f, 70.0f}, "Монеты:", 44.0f);
  Text* value = UiLabel(*total->gameObject(), kTotalCoinsValueName, {0.5f, 0.5f}, {130.0f, 0.0f}, {240.0f, 70.0f}, "0", 52.0f);
  value->color = kGold;
  value->fontStyle = FontStyle::Bold;
  coins->totalCoinsObj = total->gameObject();
  coins->tmproTotalCoins = value;
  // Only the inner total starts off on its own account. The summary that carries the coin
  // component stays on within the panel, so it becomes active with the panel and can then reveal
  // the total.
  total->gameObject()->SetActive(false);

  out.panel->SetActive(false);
  out.canvas->SetActive(false);
  return out;
}

}  // namespace

void RegisterMatchEndTemplates(World& world) {
  world.RegisterTemplate(kRewardNoticeTemplate, [](GameObject& root) {
    auto* rect = root.AddComponent<RectTransform>();
    rect->sizeDelta = {440.0f, 40.0f};
    // Equal anchors make sizeDelta the row's real size, 440 by 40, rather than an offset from a
    // stretched parent. The pivot in the same top left corner makes the row extend right and down
    // from its position.
    rect->anchorMin = rect->anchorMax = {0.0f, 1.0f};
    rect->pivot = {0.0f, 1.0f};
    auto* back = root.AddComponent<Image>();
    back->color = Color(0.0f, 0.0f, 0.0f, 0.45f);
    back->raycastTarget = false;
    Text* text = UiRect(root, "RewardText", {0.5f, 0.5f}, {}, {420.0f, 36.0f})->gameObject()->AddComponent<Text>();
    text->fontSize = 26.0f;
    text->alignment = TextAlignment::Left;
    text->color = kGold;
    text->raycastTarget = false;
    auto* item = root.AddComponent<RewardItem>();
    item->rewardText = text;
    item->animator = root.AddComponent<Animator>(NoticeController());
  });
}

void BuildMatchEnd(World& w, const std::vector<GameObject*>& zones, GameObject* inMatchPanel) {
  const WinPanel win = BuildWinPanel(w);
  int n = 0;
  for (GameObject* zone : zones) {
    const int number = n++;
    // View ids follow the order of the list: the first zone gets 10, the second 11. Every peer
    // must pass the zones in the same order, or the same id would name different zones.
    zone->AddComponent<NetworkView>()->sceneViewId = kEvacuationSceneViewIdBase + number;
    auto* script = zone->AddComponent<EvocuationScript>();
    GameObject* camera = DepartureCamera(w, number, *zone);
    script->leaveAnimCamera = camera;
    script->animator = camera->GetComponent<Animator>();
    script->defPanelOnUI = inMatchPanel;
    // All zones share the one win panel and canvas, while each has its own camera.
    script->winPanelOnUI = win.panel;
    script->mainCanvas = win.canvas;
    script->isCanTime = true;
  }
}

void BuildMatchCoins(World& w) {
  GameObject* ledger = w.CreateGameObject("MatchCoins");
  auto* coins = ledger->AddComponent<OfflineCoinsInGameplay>();
  GameObject* canvas = OverlayCanvas(w, "RewardCanvas", kRewardSortingOrder);
  // Top left, under the wave banners' corner.
  RectTransform* stack = UiRect(*canvas, kRewardNoticesName, {0.0f, 1.0f}, {260.0f, -150.0f}, {440.0f, 200.0f});
  auto* notices = stack->gameObject()->AddComponent<CoinsRewardNoti>();
  notices->rewardPrefab = kRewardNoticeTemplate;
  notices->rewardContainer = stack->transform();
  // The ledger reports to this stack directly, so the two are built together.
  coins->coinsRewardNoti = notices;
}

void RegisterBareMenuScene(World& world) {
  // A menu registered earlier is kept, so call this after the real one has had its chance. A
  // repeated call changes nothing.
  if (world.HasScene(kMenuSceneName)) return;
  world.RegisterScene(kMenuSceneName, [](World& w) {
    GameObject* camera = w.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
  });
}

}  // namespace hw
