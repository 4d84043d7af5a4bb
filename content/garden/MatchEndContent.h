#pragma once
// The end of a Garden match and its coins: the evacuation zones' end sequence
// (EvocuationScript, departure camera and flight), the win panel with its coin
// summary, the match coin ledger with the notice stack of the match
// interface, and the bare "MenuScene" the summary leads to while no menu is
// registered.
//
//   EvacuationZone<n>                 + NetworkView (scene view kEvacuationSceneViewIdBase + n), EvocuationScript
//   DepartureCamera<n> (off)          Camera over everything, Animator ("End"), DepartureCameraFlight
//   WinCanvas (off)                   the win panel's canvas
//   └ WinPanel (off)                  title; CoinSummary (CoinsInLeaveHedgewatchEnd) └ TotalCoins (off) └ TotalCoinsValue
//   MatchCoins                        OfflineCoinsInGameplay
//   RewardCanvas                      └ RewardNotices (CoinsRewardNoti), rows of "RewardNotice"
#include <vector>

namespace hw {

class GameObject;
class World;

inline constexpr const char* kMenuSceneName = "MenuScene";
inline constexpr const char* kRewardNoticeTemplate = "RewardNotice";
inline constexpr const char* kWinPanelName = "WinPanel";
inline constexpr const char* kTotalCoinsValueName = "TotalCoinsValue";
inline constexpr const char* kRewardNoticesName = "RewardNotices";
/// Scene view ids of the evacuation zones: this plus the zone's number.
inline constexpr int kEvacuationSceneViewIdBase = 10;

/// The notice row template.
void RegisterMatchEndTemplates(World& world);
/// Gives every zone its end sequence and builds the win panel. `inMatchPanel`
/// is hidden when the departure begins.
void BuildMatchEnd(World& world, const std::vector<GameObject*>& zones, GameObject* inMatchPanel);
/// The ledger and the notice stack.
void BuildMatchCoins(World& world);
/// A scene named "MenuScene" holding only a camera, unless one is registered.
void RegisterBareMenuScene(World& world);

}  // namespace hw
