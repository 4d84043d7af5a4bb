#pragma once
// The event of an interface control (a button's onClick, a slider's
// onValueChanged). Listeners wired when a template is built are persistent:
// RemoveAllListeners, which game code calls before it wires its own, keeps them.
#include <functional>

#include "engine/core/Event.h"

namespace hw {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Returns an id for RemoveListener.
  int AddListener(Listener l) { return runtime_.Add(std::move(l)); }
  void RemoveListener(int id) { runtime_.Remove(id); }
  /// Removes the listeners added at run time; persistent ones stay.
  void RemoveAllListeners() { runtime_.Clear(); }
  /// A listener set up with the control, as an editor would wire it.
  int AddPersistentListener(Listener l) { return persistent_.Add(std::move(l)); }
  void RemovePersistentListener(int id) { persistent_.Remove(id); }
  int GetPersistentEventCount() const { return persistent_.count(); }
  int listenerCount() const { return runtime_.count(); }

  /// Persistent listeners first, then the run-time ones, each in the order added.
  void Invoke(Args... args) const {
    persistent_.Invoke(args...);
    runtime_.Invoke(args...);
  }

 private:
  Event<Args...> persistent_;
  Event<Args...> runtime_;
};

}  // namespace hw
