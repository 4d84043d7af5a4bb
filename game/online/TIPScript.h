#pragma once
// The loading screen's tip: one of the tips at random. The first two are
// about zombies and the next two about plants, and the heading says which;
// later tips keep the heading as it was authored.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Text;

class TIPScript : public Component {
 public:
  std::vector<std::string> tipInfoStrings;
  Ref<Text> tipInfoText;
  Ref<Text> nameTipInfoText;

  void Start() override;
  /// The tip shown, -1 before Start or without tips.
  int chosenTip() const { return chosen_; }

 private:
  int chosen_ = -1;
};

}  // namespace hw
