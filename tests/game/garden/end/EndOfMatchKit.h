#pragma once
// A small end-of-match scene built in code: one evacuation zone with its
// departure camera, the win panel and its coin summary, the coin ledger with
// a notice stack, a "MenuScene" to go to, and heroes that the zone's trigger
// sees. Used alone and, with the zone's scene view and the hero template, in a
// room.
#include <string>

#include "engine/core/World.h"
#include "engine/math/Vector3.h"
#include "game/progression/CoinWallet.h"

namespace hw {
class Camera;
class CoinsInLeaveHedgewatchEnd;
class CoinsRewardNoti;
class EvocuationScript;
class OfflineCoinsInGameplay;
class Text;
}  // namespace hw

namespace hw::test {

inline constexpr const char* kNoticeRowTemplate = "TestNoticeRow";
inline constexpr const char* kTestHeroTemplate = "TestHero";
inline constexpr int kZoneSceneView = 30;
/// The zone stands at the origin, this wide on the ground.
inline constexpr float kZoneSize = 4.0f;

struct EndRig {
  GameObject* zoneObject = nullptr;
  EvocuationScript* zone = nullptr;
  GameObject* departureCamera = nullptr;
  Camera* overview = nullptr;
  GameObject* inMatchPanel = nullptr;
  GameObject* mainCanvas = nullptr;
  GameObject* winPanel = nullptr;
  CoinsInLeaveHedgewatchEnd* summary = nullptr;
  GameObject* totalCoins = nullptr;
  Text* totalCoinsText = nullptr;
  OfflineCoinsInGameplay* ledger = nullptr;
  CoinsRewardNoti* notices = nullptr;

  /// The director's part: switches the zone on.
  void OpenZone() const;
};

/// One notice row: a text and the show and hide animation, whose end removes it.
TemplateBuilder NoticeRowBuilder();
/// A networked hero the zone's trigger sees: tag "Player", its pose streamed.
TemplateBuilder NetworkedHeroBuilder();
/// A scene named "MenuScene" with nothing in it.
SceneBuilder EmptyMenuScene();
/// The notice row template and the menu scene on one World.
void RegisterEndTemplates(World& world);
/// The scene; `zoneView` > 0 gives the zone that scene view id.
EndRig BuildEndRig(World& world, int zoneView = 0);
/// A lone client's hero (no network view) at `at`.
GameObject* MakeLoneHero(World& world, Vector3 at);
/// Where a hero stands clear of the zone.
inline Vector3 FarFromZone() { return {30.0f, 0.0f, 0.0f}; }

/// A wallet whose readiness and answer a test sets.
struct FakeWallet : CoinWallet {
  bool canWrite = true;
  bool accepts = true;
  int balance = 0;
  int additions = 0;
  bool CanWriteCoins() const override { return canWrite; }
  bool TryAddCoins(int amount) override {
    if (!accepts || amount <= 0) return false;
    balance += amount;
    ++additions;
    return true;
  }
};

struct FixedMultiplier : CoinMultiplierSource {
  float value = 1.0f;
  explicit FixedMultiplier(float v) : value(v) {}
  float CoinMultiplier() const override { return value; }
};

}  // namespace hw::test
