#pragma once
// A multicast event, the engine's form of a C#-style `event Action<...>`.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hw {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  /// Adds a handler; the returned id removes it again.
  int Add(Handler h) {
    const int id = ++lastId_;
    handlers_->push_back({id, std::move(h)});
    return id;
  }
  void Remove(int id) {
    auto& v = *handlers_;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it->first == id) { v.erase(it); return; }
    }
  }
  void Clear() { handlers_->clear(); }
  bool empty() const { return handlers_->empty(); }
  int count() const { return static_cast<int>(handlers_->size()); }

  /// Calls every handler added before the call; handlers may add or remove others meanwhile.
  void Invoke(Args... args) const {
    auto snapshot = *handlers_;
    for (auto& [id, h] : snapshot) {
      if (Contains(id)) h(args...);
    }
  }

 private:
  bool Contains(int id) const {
    for (auto& p : *handlers_) if (p.first == id) return true;
    return false;
  }
  std::shared_ptr<std::vector<std::pair<int, Handler>>> handlers_ =
      std::make_shared<std::vector<std::pair<int, Handler>>>();
  int lastId_ = 0;
};

}  // namespace hw
