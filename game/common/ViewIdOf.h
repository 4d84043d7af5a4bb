#pragma once
// The network view id that names an object in the match trace: the view on
// the object or its nearest parent, 0 when it is not networked.

namespace hw {

class GameObject;

int ViewIdOf(const GameObject* g);

}  // namespace hw
