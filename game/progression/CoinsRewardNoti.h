#pragma once
// The stack of coin notices ("+5 Vanquished Zombie"): at most `maxItems` rows,
// the newest on top; a new row beyond that pushes the oldest out, which starts
// hiding at once.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class RewardItem;
class Transform;

class CoinsRewardNoti : public Component {
 public:
  std::string rewardPrefab;          ///< Template of one row.
  Ref<Transform> rewardContainer;    ///< Parent of the rows.
  int maxItems = 4;                  ///< [Limit: >= 1]
  std::vector<Ref<RewardItem>> activeRewards;  ///< Shown rows, oldest first.
  float rowSpacing = 46.0f;          ///< Canvas units from one row to the next, downwards.

  void ShowNotification(int amount, const std::string& rewardText);
  void RemoveFromList(RewardItem* item);

  /// "+{amount} {text}".
  static std::string NoticeText(int amount, const std::string& rewardText);

 private:
  /// The container has no layout of its own: rows go one under the other, in child order.
  void LayOutRows();
};

}  // namespace hw
