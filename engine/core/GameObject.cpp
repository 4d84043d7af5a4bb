#include "engine/core/GameObject.h"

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
  raw->gameObject_ = this;
  raw->world_ = world_;
  raw->hooks_ = hooks;
  components_.push_back(std::move(c));
  world_->OnComponentAttached(this, raw);
}

}  // namespace hw
