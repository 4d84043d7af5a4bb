/*
 * Destroying an object clears the flag it shares with its references, so they read null.
 */
#include "engine/core/Object.h"

namespace hw {

Object::Object(World* world) : world_(world), instanceId_(0) {}

Object::~Object() { life_->alive = false; }

}  // namespace hw
