/*
 * Builds in code the scene, templates and heroes that the end-of-match tests run on. BuildEndRig
 * creates the cameras, panels, coin ledger, notice stack and evacuation zone, links them through
 * their public fields and returns pointers to them. The zone starts switched off, and OpenZone
 * later turns it on. The notice stack refers to its row by template name, so that template has to
 * be registered on the world separately. Lone and networked heroes share one body, so the zone's
 * trigger meets the same shape and tag in both setups.
 */
#include "tests/game/garden/end/EndOfMatchKit.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/garden/end/CoinsInLeaveHedgewatchEnd.h"
#include "game/garden/end/EvocuationScript.h"
#include "game/progression/CoinsRewardNoti.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/RewardItem.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"

namespace hw::test {

namespace {

// A row waits in Idle, plays "In" when Start is set and "Out" when Hide is set. The parameter
// names must match those used in the transitions.
std::shared_ptr<AnimatorController> NoticeController() {
  auto c = AnimatorController::Create("TestNotice");
  c->AddBool("Start");
  c->AddBool("Hide");
  c->AddState("Idle", nullptr);
  c->AddState("Shown", AnimationClip::Create("In", 0.25f));
  auto out = AnimationClip::Create("Out", 0.3f);
  // The event sits at 0.3 s, the full length of the clip, so the row is removed only after the
  // hide animation has played out.
  out->AddEvent(0.3f, "DestroyMe");
  c->AddState("Hiding", out);
  c->AddTransition("Idle", "Shown").If("Start");
  // A row told to hide before it was ever shown still reaches Hiding, and with it the event that
  // removes it.
  c->AddTransition("Idle", "Hiding").If("Hide");
  c->AddTransition("Shown", "Hiding").If("Hide");
  return c;
}

// The zone has a collider but no Rigidbody, so the hero brings the only one in the pair. Being
// kinematic, it stays where a test puts it instead of falling or being pushed.
void HeroBody(GameObject& root) {
  root.SetTag("Player");
  root.AddComponent<SphereCollider>()->radius = 0.4f;
  root.AddComponent<Rigidbody>()->isKinematic = true;
}

GameObject* Panel(World& w, const std::string& name, Transform* parent) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->AddComponent<RectTransform>();
  return g;
}

}  // namespace

void EndRig::OpenZone() const { zoneObject->SetActive(true); }

TemplateBuilder NoticeRowBuilder() {
  return [](GameObject& root) {
    root.AddComponent<RectTransform>();
    auto* item = root.AddComponent<RewardItem>();
    item->rewardText = root.world().CreateGameObject("Text", root.transform())->AddComponent<Text>();
    // The controller is built anew for each row, so rows on screen together share no controller
    // object.
    item->animator = root.AddComponent<Animator>(NoticeController());
  };
}

TemplateBuilder NetworkedHeroBuilder() {
  return [](GameObject& root) {
    HeroBody(root);
    root.AddComponent<NetworkView>();
    root.AddComponent<TransformView>();
  };
}

// The scene's name is not set here but by whoever registers the builder.
SceneBuilder EmptyMenuScene() {
  return [](World& w) { w.CreateGameObject("MenuRoot"); };
}

// Covers one world and leaves out the networked hero, which a room test registers itself.
void RegisterEndTemplates(World& world) {
  world.RegisterTemplate(kNoticeRowTemplate, NoticeRowBuilder());
  world.RegisterScene("MenuScene", EmptyMenuScene());
}

GameObject* MakeLoneHero(World& world, Vector3 at) {
  GameObject* hero = world.CreateGameObject("Hero");
  // The position is set before the collider exists, so the body never appears at the origin, where
  // the zone stands.
  hero->transform()->SetPosition(at);
  HeroBody(*hero);
  return hero;
}

// The scope lasts until the function returns, so the order in which objects are created and linked
// does not matter to their Awake. The rig holds plain pointers to objects in the world, and
// copying it copies no scene.
EndRig BuildEndRig(World& w, int zoneView) {
  // Every field is set before any Awake runs, as a scene's objects are.
  World::ConstructionScope building(w);
  EndRig rig;
  GameObject* overview = w.CreateGameObject("Main Camera");
  overview->SetTag("MainCamera");
  overview->transform()->SetPosition({0.0f, 20.0f, -20.0f});
  rig.overview = overview->AddComponent<Camera>();

  rig.inMatchPanel = w.CreateGameObject("MatchInterface");
  rig.inMatchPanel->AddComponent<RectTransform>();
  rig.inMatchPanel->AddComponent<Canvas>();

  rig.mainCanvas = w.CreateGameObject("WinCanvas");
  rig.mainCanvas->AddComponent<RectTransform>();
  rig.mainCanvas->AddComponent<Canvas>();
  rig.winPanel = Panel(w, "WinPanel", rig.mainCanvas->transform());
  GameObject* summary = Panel(w, "CoinSummary", rig.winPanel->transform());
  rig.summary = summary->AddComponent<CoinsInLeaveHedgewatchEnd>();
  rig.totalCoins = Panel(w, "TotalCoins", summary->transform());
  rig.totalCoinsText = rig.totalCoins->AddComponent<Text>();
  rig.summary->totalCoinsObj = rig.totalCoins;
  rig.summary->tmproTotalCoins = rig.totalCoinsText;
  // Text, panel and canvas are each switched off on their own, so activating the canvas alone
  // still shows no result.
  rig.totalCoins->SetActive(false);
  rig.winPanel->SetActive(false);
  rig.mainCanvas->SetActive(false);

  GameObject* ledger = w.CreateGameObject("MatchCoins");
  rig.ledger = ledger->AddComponent<OfflineCoinsInGameplay>();
  GameObject* stackCanvas = w.CreateGameObject("RewardCanvas");
  stackCanvas->AddComponent<RectTransform>();
  stackCanvas->AddComponent<Canvas>();
  GameObject* stack = Panel(w, "RewardNotices", stackCanvas->transform());
  rig.notices = stack->AddComponent<CoinsRewardNoti>();
  rig.notices->rewardPrefab = kNoticeRowTemplate;
  rig.notices->rewardContainer = stack->transform();

  rig.departureCamera = w.CreateGameObject("DepartureCamera");
  // The high depth draws this camera over the overview camera, which keeps its default depth.
  rig.departureCamera->AddComponent<Camera>()->depth = 100.0f;
  auto c = AnimatorController::Create("Departure");
  c->AddBool("End");
  // A single state without transitions: End can be set on the animator, but it plays nothing.
  c->AddState("Waiting", nullptr);
  Animator* departure = rig.departureCamera->AddComponent<Animator>(c);
  rig.departureCamera->SetActive(false);

  rig.zoneObject = w.CreateGameObject("EvacuationZone0");
  auto* volume = rig.zoneObject->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  // 4 by 4 on the ground, so the edges lie 2 from the centre, and a hero at FarFromZone, 30 away,
  // is well outside.
  volume->size = {kZoneSize, 3.0f, kZoneSize};
  // Without a positive id the zone gets no NetworkView, as in a lone world. In a room, each client
  // passes the same id so that their zones answer to one view.
  if (zoneView > 0) rig.zoneObject->AddComponent<NetworkView>()->sceneViewId = zoneView;
  rig.zone = rig.zoneObject->AddComponent<EvocuationScript>();
  rig.zone->leaveAnimCamera = rig.departureCamera;
  rig.zone->animator = departure;
  rig.zone->defPanelOnUI = rig.inMatchPanel;
  rig.zone->winPanelOnUI = rig.winPanel;
  rig.zone->mainCanvas = rig.mainCanvas;
  // Switched off last, once its links are set, and it stays closed until OpenZone.
  rig.zoneObject->SetActive(false);
  return rig;
}

}  // namespace hw::test
