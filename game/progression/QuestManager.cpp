/*
 * Draws a quest, counts the deeds that match it and pays for it when done. GameEvents calls
 * CountKill or CountPlanting, and both end in Count, which raises the counter, updates the bar and
 * labels and, at the target, pays and draws again. GameEvents must have registered itself in its
 * Awake before Start runs here, or no deed is counted.
 */
#include "game/progression/QuestManager.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/common/Presentation.h"
#include "game/common/RewardEvents.h"
#include "game/progression/GameEvents.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/QuestsScript.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"

namespace hw {

void QuestManager::Start() {
  SelectRandomQuest();
  GameEvents* events = GameEvents::Instance(world());
  if (!events) {
    log().Warning("Квесты: в сцене нет GameEvents, задания не считаются");
    return;
  }
  events_ = events;
  killSubscription_ = events->OnZombieKilled.Add([this] { CountKill(); });
  plantSubscription_ = events->OnGrowAPlant.Add([this] { CountPlanting(); });
}

void QuestManager::OnDestroy() {
  // The hub is kept as a plain Component reference, hence the cast; it gives null when Start found
  // no hub, and then there is nothing to remove.
  auto* events = dynamic_cast<GameEvents*>(events_.get());
  if (!events) return;
  events->OnZombieKilled.Remove(killSubscription_);
  events->OnGrowAPlant.Remove(plantSubscription_);
}

// An empty list leaves currentQuest as it was; on the first call that means unset, and Count and
// ShowQuest then do nothing.
void QuestManager::SelectRandomQuest() {
  if (questDataBase.quest.empty()) return;
  const int pick = world().random().Index(static_cast<int>(questDataBase.quest.size()));
  currentQuest = questDataBase.quest[static_cast<size_t>(pick)];
  requiredInt = 0;
  requiredPlants = 0;
  log().Info(kRandomQuestLog);
  if (progressBar) {
    progressBar->questNeedScore = static_cast<float>(currentQuest->required);
    progressBar->currentScore = 0.0f;
  }
  ShowQuest();
}

void QuestManager::CountKill() { Count(Quest::GameState::Killzombie, requiredInt); }

void QuestManager::CountPlanting() { Count(Quest::GameState::growAPlant, requiredPlants); }

// The counter is a reference to requiredInt or requiredPlants, so the increment lands in the field
// that ShowQuest reads for the same kind.
void QuestManager::Count(Quest::GameState kind, int& counter) {
  if (!currentQuest || currentQuest->currentState != kind) return;
  ++counter;
  if (progressBar) progressBar->AddScore();
  world().Local<MatchTrace>().Record(
      "quest_progress", {{"quest", currentQuest->questName}, {"count", counter}, {"required", currentQuest->required}});
  ShowQuest();
  // With a required of 3, the first two deeds return here and the third goes on to the payment.
  if (counter < currentQuest->required) return;
  log().Info(kQuestDoneLog);
  world().Local<MatchTrace>().Record("quest_done", {{"quest", currentQuest->questName}});
  // Must come before the next draw: PayReward gets currentQuest by reference, and
  // SelectRandomQuest overwrites it.
  PayReward(*currentQuest);
  SelectRandomQuest();
}

void QuestManager::PayReward(const Quest& quest) {
  if (quest.reawrdForQuest <= 0) return;
  auto* ledger = world().FindObjectOfType<OfflineCoinsInGameplay>();
  if (!ledger) {
    log().Warning("Квест \"" + quest.questName + "\": в сцене нет счёта монет матча, награда не начислена");
    return;
  }
  // Credited to this client's own hero, so in a room the ledger takes it as this player's deed.
  ledger->AddCoinsForZombie(quest.reawrdForQuest, std::string(kQuestNotice) + quest.questName, OwnHeroViewId());
}

// Playing alone, the fallback id does no harm, as DeedIsMine ignores the dealer there.
int QuestManager::OwnHeroViewId() const {
  for (NetworkView* v : world().FindObjectsOfType<NetworkView>())
    if (v->IsMine() && v->gameObject()->CompareTag("Player")) return v->ViewID();
  return kNoDamageDealer;
}

void QuestManager::ShowQuest() {
  if (!currentQuest) return;
  SetLabel(nameQuestText.get(), currentQuest->questName);
  SetLabel(descriptionQuestText.get(), currentQuest->description);
  const int count = currentQuest->currentState == Quest::GameState::Killzombie ? requiredInt : requiredPlants;
  SetLabel(currentQuantityText.get(), std::to_string(count) + "/" + std::to_string(currentQuest->required));
  SetLabel(rewardText.get(), currentQuest->reawrdForQuest > 0 ? "+" + std::to_string(currentQuest->reawrdForQuest) : "");
}

}  // namespace hw
