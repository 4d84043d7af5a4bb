#pragma once
// Asks at start for the run-time permissions the game needs: the microphone
// (voice chat), then, a second later, posting notifications.
#include "engine/core/Component.h"

namespace hw {

class AcceptRequestScript : public Component {
 public:
  void Start() override;

 private:
  Routine RequestRoutine();
};

}  // namespace hw
