#pragma once
// Short hints that walk a new player through a first match: what to do first
// and what each figure of the interface means. One hint shows at a time, the
// first of the list that applies now and is not yet done. A hint is done when
// its deed is (whether or not it was in sight then), or, for one that only
// names a figure, once it has been in sight for its reading time. Done hints
// are kept in the preference store ("Hint.<key>" = 1, saved at once), so a
// later match, after a restart too, shows none of them again.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class PreferenceStore;
class Text;

class FirstMatchHints : public Component {
 public:
  static constexpr const char* kKeyPrefix = "Hint.";

  struct Hint {
    std::string key;                 ///< Stored as kKeyPrefix + key once done.
    std::string text;                ///< Shown on the touch controls.
    std::string desktopText;         ///< Shown on the desktop controls; empty: `text`.
    std::function<bool()> applies;   ///< Whether the hint fits the moment; null: always.
    std::function<bool()> deedDone;  ///< The player has done what it asks; null: none.
    float readSeconds = 0.0f;        ///< > 0: done after this long in sight.
  };

  Ref<GameObject> hintPanel;  ///< Shown while a hint is.
  Ref<Text> hintText;
  std::vector<Hint> hints;

  void Start() override;
  void Update() override;

  /// The hint in sight, or null.
  const Hint* shown() const { return shown_ >= 0 ? &hints[static_cast<size_t>(shown_)] : nullptr; }
  static bool IsDone(const PreferenceStore& prefs, const std::string& key);

 private:
  void MarkDone(const Hint& hint);
  void Show(int index);

  std::vector<bool> done_;
  int shown_ = -1;
  float inSight_ = 0.0f;  ///< Seconds the shown hint has been in sight.
};

}  // namespace hw
