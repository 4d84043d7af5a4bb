/*
 * Runs a list of hints against done flags loaded into memory at Start. Update finishes hints and
 * picks the next one, and Show changes the panel and restarts the reading time.
 */
#include "game/hud/FirstMatchHints.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/heroes/movement/IsPCControls.h"

namespace hw {

bool FirstMatchHints::IsDone(const PreferenceStore& prefs, const std::string& key) {
  return prefs.GetInt(kKeyPrefix + key, 0) == 1;
}

void FirstMatchHints::Start() {
  done_.clear();
  for (const Hint& h : hints) done_.push_back(IsDone(world().prefs(), h.key));
  Show(-1);
}

void FirstMatchHints::Update() {
  // Reloads the flags when the list has changed length, so done_[i] below stays within bounds.
  if (done_.size() != hints.size()) Start();
  if (shown_ >= 0) inSight_ += world().time().deltaTime;
  int next = -1;
  for (size_t i = 0; i < hints.size(); ++i) {
    if (done_[i]) continue;
    const Hint& h = hints[i];
    const bool read = static_cast<int>(i) == shown_ && h.readSeconds > 0.0f && inSight_ >= h.readSeconds;
    if (read || (h.deedDone && h.deedDone())) {
      done_[i] = true;
      MarkDone(h);
      continue;
    }
    // No break here: later hints must still be checked, since their deeds count while another hint
    // shows.
    if (next < 0 && (!h.applies || h.applies())) next = static_cast<int>(i);
  }
  // Show zeroes inSight_, so calling it each frame would keep a timed hint from ever finishing.
  if (next != shown_) Show(next);
}

void FirstMatchHints::MarkDone(const Hint& hint) {
  world().prefs().SetInt(kKeyPrefix + hint.key, 1);
  world().prefs().Save();
}

void FirstMatchHints::Show(int index) {
  shown_ = index;
  inSight_ = 0.0f;
  if (hintPanel) hintPanel->SetActive(index >= 0);
  if (index < 0 || !hintText) return;
  const Hint& h = hints[static_cast<size_t>(index)];
  hintText->SetText(IsPCControls::ReadFrom(world()) && !h.desktopText.empty() ? h.desktopText : h.text);
}

}  // namespace hw
