/*
 * Keeps a button, a counter and a radial fill in step with one stock of charges. A press only runs
 * the owner's callback; the owner then takes a charge through Spend, and Tick gives charges back
 * over time and redraws. SetCount overwrites the stock with a number decided elsewhere, while
 * RunChargesUpTo moves the timer by a clock and leaves the display alone.
 */
#include "game/heroes/abilities/AbilityButton.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hw {

void AbilityButton::Start(std::function<void()> onPress) {
  charges.Fill();
  ShowCount();
  if (countText) countText->gameObject()->SetActive(charges.max > 1);
  if (button && onPress) button->onClick.AddListener(std::move(onPress));
  ShowCooldown(false);
  if (cooldownImage) cooldownImage->SetFillAmount(0.0f);
  SetUsable(true);
}

void AbilityButton::Start(Ref<Button> pressed, Ref<Text> counter, Ref<Image> fill, int maxCharges, float cooldown,
                          std::function<void()> onPress) {
  button = std::move(pressed);
  countText = std::move(counter);
  cooldownImage = std::move(fill);
  // The maximum is raised to at least 1 and then filled, so an owner that starts with nothing must
  // call SetCount(0) afterwards.
  charges.max = std::max(1, maxCharges);
  charges.duration = cooldown;
  Start(std::move(onPress));
}

bool AbilityButton::Tick(float dt) {
  if (charges.full()) return false;
  const bool regained = charges.Advance(dt);
  if (regained) {
    ShowCount();
    ShowCooldown(false);
    SetUsable(true);
    return true;
  }
  if (charges.empty()) {
    ShowCooldown(true);
    if (cooldownImage) cooldownImage->SetFillAmount(charges.CooldownFill());
    SetUsable(false);
  } else {
    ShowCooldown(false);
    SetUsable(true);
  }
  return false;
}

bool AbilityButton::Spend() {
  // With a refill time the button stays pressable until the next Tick finds the stock empty; a
  // press in between simply fails here.
  if (!charges.Spend()) return false;
  ShowCount();
  // A stock that never refills leaves its button unusable once spent.
  if (charges.empty() && charges.duration <= 0.0f) SetUsable(false);
  return true;
}

void AbilityButton::SetCount(int count) {
  charges.current = std::clamp(count, 0, charges.max);
  ShowCount();
  if (!charges.empty()) {
    ShowCooldown(false);
    SetUsable(true);
  } else if (charges.duration <= 0.0f) {
    SetUsable(false);
  }
}

void AbilityButton::RunChargesUpTo(double now) {
  if (chargesClockAt_ < 0.0) chargesClockAt_ = now;
  float elapsed = static_cast<float>(now - chargesClockAt_);
  // The clock never moves back, so a smaller `now` cannot make the same seconds count twice.
  chargesClockAt_ = std::max(chargesClockAt_, now);
  while (elapsed > 0.0f && !charges.full() && charges.duration > 0.0f) {
    // Advance drops any time beyond a full charge, so each step ends exactly on one. With duration
    // 5, timer 3 and 9 seconds elapsed, the steps are 2, 5 and 2: two charges and a timer of 2.
    const float step = std::min(elapsed, charges.duration - charges.timer);
    charges.Advance(step);
    elapsed -= step;
  }
}

void AbilityButton::ShowCount() {
  if (countText) countText->SetText(std::to_string(charges.current));
}

void AbilityButton::ShowCooldown(bool shown) {
  if (cooldownImage && cooldownImage->gameObject()->activeSelf() != shown) cooldownImage->gameObject()->SetActive(shown);
}

void AbilityButton::SetUsable(bool usable) {
  if (button) button->interactable = usable;
}

}  // namespace hw
