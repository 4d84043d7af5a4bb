#pragma once
// Starts the backend's push messaging when the backend is available, so the
// signed-in player receives push messages while the game runs. Token updates
// are logged without the token; a message with a notification part logs its title.
#include "engine/core/Component.h"

namespace hw {

class CloudInit : public Component {
 public:
  void Start() override;
  void OnDestroy() override;

 private:
  int tokenListener_ = 0;
  int messageListener_ = 0;
  bool listening_ = false;
};

}  // namespace hw
