/*
 * Links coroutines into parent and child chains and records what a suspended one waits for.
 * Awaiting a routine starts the child at once; when it ends, control goes straight back to the
 * parent, which also receives the child's exception. The World reads the recorded wait to decide
 * when to resume.
 */
#include "engine/core/Routine.h"

#include "engine/core/World.h"

namespace hw {

// The finished frame stays suspended here, so its result can still be read; with no parent,
// control returns to whoever resumed the routine.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto cont = h.promise().continuation;
  if (cont) return cont;
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) {
  auto& child = h_.promise();
  // The child needs the World before it runs, because SetWait reads the clock through it.
  child.world = parent.promise().world;
  child.continuation = parent;
  parent.promise().child = h_;
  parent.promise().wait = RoutineWait{RoutineWait::Kind::Child};
  return h_;
}

void Routine::await_resume() {
  if (h_) {
    std::exception_ptr e = h_.promise().error;
    // The parent no longer waits on this child once it resumes.
    if (auto cont = h_.promise().continuation) {
      Handle::from_address(cont.address()).promise().child = {};
    }
    if (e) std::rethrow_exception(e);
  }
}

namespace detail {
void SetWait(Routine::Handle h, RoutineWait::Kind kind, double amount, std::function<bool()> pred) {
  auto& p = h.promise();
  RoutineWait w;
  w.kind = kind;
  w.predicate = std::move(pred);
  if (p.world) {
    const auto& t = p.world->time();
    // Recorded so that a frame-based wait cannot end in the frame it began.
    w.frame = t.frameCount;
    if (kind == RoutineWait::Kind::Seconds) w.until = t.timeAsDouble + amount;
    if (kind == RoutineWait::Kind::Realtime) w.until = t.realtimeSinceStartup + amount;
  }
  p.wait = std::move(w);
}
}  // namespace detail

}  // namespace hw
