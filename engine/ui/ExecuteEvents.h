#pragma once
// Sends one interface event to the components of an object that implement it.
//
//   ExecuteEvents::Execute<IPointerUpHandler>(gameObject(), data, &IPointerUpHandler::OnPointerUp);
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/EventHandlers.h"

namespace hw::ExecuteEvents {

/// True when an active and enabled component of `g` implements `Handler`.
template <class Handler>
bool CanHandle(const GameObject* g) {
  if (!g || !g->IsAlive() || !g->activeInHierarchy()) return false;
  for (Handler* h : g->GetComponents<Handler>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (c && c->isActiveAndEnabled()) return true;
  }
  return false;
}

/// Calls `method` on every active and enabled handler of `g`; true when there was one.
template <class Handler, class Data>
bool Execute(GameObject* g, Data& data, void (Handler::*method)(Data&)) {
  if (!CanHandle<Handler>(g)) return false;
  const Ref<GameObject> target(g);
  bool handled = false;
  for (Handler* h : g->GetComponents<Handler>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (!target || !c || !c->IsAlive() || !c->isActiveAndEnabled()) continue;
    handled = true;
    try {
      (h->*method)(data);
    } catch (const std::exception& e) {
      g->world().log().Error(std::string("exception in an interface handler of ") + g->name() + ": " + e.what());
    }
  }
  return handled;
}

/// The object itself or its nearest ancestor that handles `Handler`; null when none does.
template <class Handler>
GameObject* GetEventHandler(GameObject* g) {
  for (Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
    if (CanHandle<Handler>(t->gameObject())) return t->gameObject();
  }
  return nullptr;
}

/// Sends the event to the nearest handler up the hierarchy; returns that object or null.
template <class Handler, class Data>
GameObject* ExecuteHierarchy(GameObject* g, Data& data, void (Handler::*method)(Data&)) {
  GameObject* target = GetEventHandler<Handler>(g);
  if (target) Execute<Handler>(target, data, method);
  return target;
}

}  // namespace hw::ExecuteEvents
