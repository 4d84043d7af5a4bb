#pragma once
// Who does what for an ability that sits on a hero: the hero's owner (or the
// lone client) reads the button and the key, the master checks every request
// against its own copy of the hero's charges, and every client plays what the
// master accepted.
#include "engine/input/Input.h"

namespace hw {

class Component;
class NetworkView;

/// The network view of the hero that carries `c`, or null.
NetworkView* HeroViewOf(const Component& c);
/// True alone, for a hero without a networked view, or on the client that owns the hero.
bool RunsOwnerSide(const Component& c);
/// True in the frame `key` goes down, at the desktop controls only.
bool DesktopKeyDown(const Component& c, KeyCode key);

}  // namespace hw
