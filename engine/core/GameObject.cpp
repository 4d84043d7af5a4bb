/*
 * Changes an object's state, reports each real change to the World, and delivers named messages to
 * the object's components. The setters store the new value before notifying, so the World already
 * sees it when called.
 */
#include "engine/core/GameObject.h"

#include <exception>

#include "engine/core/World.h"

namespace hw {

GameObject::GameObject(World* world, std::string name) : Object(world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetTag(const std::string& tag) {
  if (tag == tag_) return;
  const std::string old = tag_;
  tag_ = tag;
  world_->OnTagChanged(this, old);
}

void GameObject::SetLayer(int layer) {
  // Clamping comes before the comparison: on layer 31, a request for 40 becomes 31 and returns
  // without a notification.
  const int clamped = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
  if (clamped == layer_) return;
  layer_ = clamped;
  world_->OnLayerChanged();
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (Transform* c : transform_->children()) c->gameObject()->SetLayerRecursively(layer);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->OnActiveChanged(this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, unsigned hooks) {
  Component* raw = c.get();
  // The back pointers and hook bits must be set before OnComponentAttached hands the component to
  // the World.
  raw->gameObject_ = this;
  raw->world_ = world_;
  raw->hooks_ = hooks;
  components_.push_back(std::move(c));
  world_->OnComponentAttached(this, raw);
}

int GameObject::SendMessage(const std::string& name, const MessageArgument& arg) {
  if (!IsAlive() || !activeInHierarchy_) return 0;
  // Snapshot: a receiver may add or destroy components.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : components_) {
    if (c->IsAlive() && c->ReceivesMessage(name)) receivers.emplace_back(c.get());
  }
  int received = 0;
  for (const auto& ref : receivers) {
    Component* c = ref.get();
    // An earlier receiver may have destroyed this one, which turns its Ref null.
    if (!c) continue;
    try {
      if (c->ReceiveMessage(name, arg)) ++received;
    } catch (const std::exception& e) {
      // A throwing handler is logged and not counted, and the rest still run: if the second of
      // three throws, the result is 2.
      world_->log().Error("exception in message " + name + " of " + name_ + ": " + e.what());
    }
  }
  return received;
}

}  // namespace hw
