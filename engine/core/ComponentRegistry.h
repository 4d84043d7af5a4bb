#pragma once
// The components of one kind that a World system steps, in creation order.
// Entries turn null when their component is destroyed and are dropped by Compact.
#include <algorithm>
#include <vector>

#include "engine/core/Object.h"

namespace hw {

template <class T>
class ComponentRegistry {
 public:
  void Add(T* c) {
    const auto at = std::lower_bound(items_.begin(), items_.end(), c->GetInstanceID(),
                                     [](const Ref<T>& r, std::int64_t id) { return r && r->GetInstanceID() < id; });
    if (at != items_.end() && at->get() == c) return;
    items_.insert(at, Ref<T>(c));
  }
  void Remove(T* c) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [c](const Ref<T>& r) { return !r || r.get() == c; }),
                 items_.end());
  }
  void Compact() {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Ref<T>& r) { return !r; }), items_.end());
  }
  int count() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Ref<T>& r) { return r; }));
  }
  /// A copy to step over: stepping may create or destroy components; new ones wait for the next pass.
  std::vector<Ref<T>> Snapshot() const { return items_; }
  const std::vector<Ref<T>>& items() const { return items_; }

 private:
  std::vector<Ref<T>> items_;
};

}  // namespace hw
