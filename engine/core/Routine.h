#pragma once
// Timed routines: C++ coroutines owned by a component and resumed by the World.
//
//   Routine CountdownCoroutine() {
//     co_await WaitForSeconds(2.0f);
//     while (timer > 0) { timer -= world().time().deltaTime; co_await NextFrame(); }
//   }
//   StartCoroutine(CountdownCoroutine());
//
// A routine runs at once up to its first wait. Waits of game seconds, real
// seconds, frames and conditions resume after the frame's updates; end-of-frame
// waits resume after LateUpdate; fixed-step waits after the next FixedUpdate.
// `co_await OtherRoutine()` runs the other routine to its end first.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace hw {

class World;

struct RoutineWait {
  enum class Kind { None, NextFrame, Seconds, Realtime, EndOfFrame, FixedStep, Until, Child };
  Kind kind = Kind::None;
  double until = 0.0;            ///< Target game or real time for the timed kinds.
  int frame = 0;                 ///< Frame count when the wait began.
  std::function<bool()> predicate;  ///< For Until: resume once it returns true.
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineWait wait;
    World* world = nullptr;
    Handle child;                 ///< The routine this one waits for.
    std::coroutine_handle<> continuation;  ///< The routine that waits for this one.
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { Reset(); }

  /// Hands the coroutine frame to the scheduler.
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a child until it ends.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent);
  void await_resume();

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

/// Identifies a started routine; an empty handle (id 0) stops nothing.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void SetWait(Routine::Handle h, RoutineWait::Kind kind, double amount, std::function<bool()> pred = {});
}

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::Kind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::Kind::Realtime, seconds); }
  void await_resume() const noexcept {}
};

/// Waits one frame (the `yield return null` of a frame loop).
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::Kind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::Kind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::Kind::FixedStep, 0); }
  void await_resume() const noexcept {}
};

/// Resumes in the first frame, after the updates, in which `pred` returns true.
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, RoutineWait::Kind::Until, 0, pred); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> pred;
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return !pred(); }
  void await_suspend(Routine::Handle h) const {
    auto p = pred;
    detail::SetWait(h, RoutineWait::Kind::Until, 0, [p] { return !p(); });
  }
  void await_resume() const noexcept {}
};

}  // namespace hw
