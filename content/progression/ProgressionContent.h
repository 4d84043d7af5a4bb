#pragma once
// Progression's content: the sticker shop, the daily pack and the
// customisation view in "MenuScene" (through ScenePanels), the pack, card and
// blocking-layer templates the shop deals, and the quest panel of the match
// scenes. Data: content/progression/shop.json, quests.json, cosmetics.json.
//
//   MenuCanvas (the menu's)
//   ├ ProgressionColumn               in the middle column: DailyReward (countdown, ClaimButton),
//   │                                 StickerShopButton, CustomizeButton
//   DailyRewardManager                OpenCloseStickerShop, BuyStickerPack, DailyRewardManager
//   StickerShopCanvas (off)
//   ├ ToMenuButton, ShopTitle, ShopCoins (TextCoinsScript)
//   ├ ViewPort                        ShopScroll: ContentPacks (the pack cards), arrows, name, text,
//   │                                 price, PurchaseButton
//   ├ SeedCardParent                  the sealed pack and the dealt cards
//   ├ ApplyButton (off), TIPForPack (off), NoMoneyPanel (off)
//   CustomizeCanvas (off)             RotateArea, BackButton, SwitchHeroButton, EditButton, the tabs
//   CustomizeStage                    the plant and zombie heroes with their cameras
//
// In a match scene ("Garden" and the other maps): QuestCanvas with the
// quest's name, text, count and bar; Quests (GameEvents, QuestManager).
#include <string>

namespace hw {

class World;

inline constexpr const char* kStickerShopCanvasName = "StickerShopCanvas";
inline constexpr const char* kStickerShopButtonName = "StickerShopButton";
inline constexpr const char* kPurchaseButtonName = "PurchaseButton";
inline constexpr const char* kClaimButtonName = "ClaimButton";
inline constexpr const char* kCustomizeCanvasName = "CustomizeCanvas";
inline constexpr const char* kCustomizeButtonName = "CustomizeButton";
inline constexpr const char* kQuestCanvasName = "QuestCanvas";
/// A pack card in the shop is "PackCard" + its index in shop.json; the daily one "DailyPackCard".
inline constexpr const char* kPackCardPrefix = "PackCard";
inline constexpr const char* kDailyPackCardTemplate = "DailyPackCard";

/// Adds the menu panels and the templates, and builds the quest panel into
/// every match scene as it loads. Once per World however often it is called.
void RegisterProgression(World& world);
/// The World's clock is read in the machine's own time zone (the daily pack's hour).
void UseMachineTimeZone(World& world);

}  // namespace hw
