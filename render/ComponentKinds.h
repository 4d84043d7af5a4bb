#pragma once
// Which of a few component types a component is, told by its concrete type.
// A drawn frame asks this of every component in the World, several types each;
// dynamic_cast walks the class tree and compares type names as strings (the
// types live in several libraries), which made the asking a good part of the
// frame. Here each concrete type is cast once and the answer remembered.
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw::render {

template <class... Types>
class ComponentKinds {
  static_assert(sizeof...(Types) <= 32, "one bit a type");

 public:
  /// Bit i set: `c` is the i-th of Types (or derives from it).
  unsigned Of(const Component& c) {
    const std::type_info* type = &typeid(c);
    if (type == lastType_) return lastKinds_;
    auto [it, added] = known_.try_emplace(type, 0u);
    if (added) it->second = Cast(c, std::index_sequence_for<Types...>{});
    lastType_ = type;
    lastKinds_ = it->second;
    return lastKinds_;
  }

  template <class T>
  static constexpr unsigned Bit() {
    return BitOf<T, Types...>(0);
  }

  /// `c` as a T when `kinds` (its Of) says it is one, else null.
  template <class T>
  static T* As(Component& c, unsigned kinds) {
    return (kinds & Bit<T>()) ? static_cast<T*>(&c) : nullptr;
  }
  template <class T>
  static const T* As(const Component& c, unsigned kinds) {
    return (kinds & Bit<T>()) ? static_cast<const T*>(&c) : nullptr;
  }

  /// The first live component of `g` that is a T (GameObject::GetComponent without the casts).
  template <class T>
  T* Find(const GameObject& g) {
    for (const auto& component : g.components()) {
      if (component->IsAlive() && (Of(*component) & Bit<T>())) return static_cast<T*>(component.get());
    }
    return nullptr;
  }

 private:
  template <size_t... I>
  static unsigned Cast(const Component& c, std::index_sequence<I...>) {
    return ((dynamic_cast<const Types*>(&c) ? 1u << I : 0u) | ... | 0u);
  }
  template <class T, class First, class... Rest>
  static constexpr unsigned BitOf(int index) {
    if constexpr (std::is_same_v<T, First>) {
      return 1u << index;
    } else {
      static_assert(sizeof...(Rest) > 0, "not one of the kinds");
      return BitOf<T, Rest...>(index + 1);
    }
  }

  std::unordered_map<const std::type_info*, unsigned> known_;
  const std::type_info* lastType_ = nullptr;
  unsigned lastKinds_ = 0;
};

}  // namespace hw::render
