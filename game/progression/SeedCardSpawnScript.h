#pragma once
// On each dealt card: when created it moves itself into the card area (the
// object tagged "SeedCardParent"), and once placed it slides in from where
// the pack lies to its place, easing out over `slideSeconds`.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace hw {

class SeedCardSpawnScript : public Component {
 public:
  /// Where the slide starts, relative to the card's place (canvas units).
  Vector2 slideFrom{0.0f, -260.0f};
  float slideSeconds = 0.25f;

  void Awake() override;
  void Start() override;
  void Update() override;

  bool sliding() const { return elapsed_ < slideSeconds; }
  Vector2 place() const { return place_; }

 private:
  Vector2 place_;
  float elapsed_ = 0.0f;
};

}  // namespace hw
