/*
 * Keeps a capped stack of notice rows. ShowNotification makes room, creates a row from the
 * template, gives it a pointer back to this stack and lays the rows out again. activeRewards
 * decides what counts towards the cap, oldest first, while the order on screen comes from the
 * container's children, where the newest is put first.
 */
#include "game/progression/CoinsRewardNoti.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/progression/RewardItem.h"

namespace hw {

std::string CoinsRewardNoti::NoticeText(int amount, const std::string& rewardText) {
  return "+" + std::to_string(amount) + " " + rewardText;
}

void CoinsRewardNoti::ShowNotification(int amount, const std::string& rewardText) {
  // Rows that went by themselves are gone from the count.
  std::erase_if(activeRewards, [](const Ref<RewardItem>& r) { return !r; });
  // A maxItems of 0 or less is treated as 1. With a cap of 4 and four rows shown, one is pushed
  // out, leaving three before the new row joins.
  while (!activeRewards.empty() && static_cast<int>(activeRewards.size()) >= std::max(maxItems, 1)) {
    Ref<RewardItem> oldest = activeRewards.front();
    activeRewards.erase(activeRewards.begin());
    if (oldest) {
      // Leaving the container takes the row out of LayOutRows, which walks the container's
      // children, so the remaining rows close up while this one hides.
      oldest->transform()->SetParent(nullptr, true);
      oldest->AnimText();
    }
  }
  if (rewardPrefab.empty() || !world().HasTemplate(rewardPrefab)) {
    log().Warning("CoinsRewardNoti: no notice row template \"" + rewardPrefab + "\"");
    return;
  }
  Transform* container = rewardContainer ? rewardContainer.get() : transform();
  GameObject* row = world().Instantiate(rewardPrefab, container);
  if (!row) return;
  row->transform()->SetSiblingIndex(0);  // On top.
  auto* item = row->GetComponent<RewardItem>();
  if (!item) {
    log().Warning("CoinsRewardNoti: the notice row template has no RewardItem");
    return;
  }
  item->stack = this;
  item->Setup(NoticeText(amount, rewardText));
  activeRewards.emplace_back(item);
  LayOutRows();
}

void CoinsRewardNoti::LayOutRows() {
  Transform* container = rewardContainer ? rewardContainer.get() : transform();
  float y = 0.0f;
  for (Transform* child : container->children()) {
    auto* rect = child->gameObject()->GetComponent<RectTransform>();
    // Skipped children take no slot. With a spacing of 46, the visible rows sit at 0, -46 and -92.
    if (!rect || !child->gameObject()->activeSelf()) continue;
    rect->anchoredPosition = {rect->anchoredPosition.x, y};
    y -= rowSpacing;
  }
}

void CoinsRewardNoti::RemoveFromList(RewardItem* item) {
  std::erase_if(activeRewards, [item](const Ref<RewardItem>& r) { return r.get() == item; });
  // A row pushed out by ShowNotification has already left the container, so only one still inside
  // it is detached.
  if (item && item->transform()->parent() == (rewardContainer ? rewardContainer.get() : transform())) {
    item->transform()->SetParent(nullptr, true);
  }
  LayOutRows();
}

}  // namespace hw
