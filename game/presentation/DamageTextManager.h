#pragma once
// The scene's pool of floating damage numbers: `defaultCapacity` are made
// when it starts, a burst takes from the pool and makes more only when it is
// empty, and at most `maxPoolSize` idle numbers are kept (the rest are
// destroyed as they come back). The first manager of a World is the instance;
// a second one destroys its own object.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class AdvancedBillboardCanvas;

class DamageTextManager : public Component {
 public:
  std::string numberPrefab;   ///< Template of one number (an AdvancedBillboardCanvas).
  int defaultCapacity = 20;   ///< [Limit: >= 0]
  int maxPoolSize = 100;      ///< [Limit: >= 0]

  static DamageTextManager* Instance(World& world);

  void SpawnDamageText(Vector3 position, Color color, Color outlineColor, float damage);
  /// A number whose life is over comes back here.
  void Release(AdvancedBillboardCanvas* number);

  int pooled() const { return static_cast<int>(pool_.size()); }
  /// Numbers made from the template so far.
  int created() const { return created_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  AdvancedBillboardCanvas* Create();

  std::vector<Ref<AdvancedBillboardCanvas>> pool_;
  int created_ = 0;
  bool isInstance_ = false;
};

}  // namespace hw
