#pragma once
// Per-user push messages. A client long-polls for messages after the last id
// it has seen; a poll waits until one arrives or its time is up. Messages sent
// by this process wake the waiters at once; those sent by another process on
// the same database (the admin command, a second backend) are found by each
// waiter looking again every 200 ms, so a running client hears a push within a
// second either way.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "backend/protocol/BackendError.h"
#include "backend/storage/Store.h"

namespace hw::backend {

class PushHub {
 public:
  static constexpr std::size_t kMaxTextBytes = 4096;
  static constexpr int kMaxBatch = 100;

  PushHub(Store& store, int maxWaiting, std::function<std::int64_t()> nowMillis)
      : store_(store), maxWaiting_(maxWaiting), now_(std::move(nowMillis)) {}

  Outcome<std::int64_t> Send(const std::string& uid, const std::string& title, const std::string& body);
  /// Messages for `uid` after `afterId`, waiting up to `waitMillis` for the first.
  Outcome<std::vector<PushRecord>> Poll(const std::string& uid, std::int64_t afterId, int waitMillis);
  /// A new device token for `uid`; only its hash is kept.
  Outcome<std::string> RegisterDevice(const std::string& uid);
  /// Ends every waiting poll (the server is stopping).
  void Stop();
  /// Polls waiting now, each holding one of the `maxWaiting` slots.
  int waitingPolls() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  Store& store_;
  int maxWaiting_;
  std::function<std::int64_t()> now_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::uint64_t generation_ = 0;
  int waiting_ = 0;
  bool stopped_ = false;
};

}  // namespace hw::backend
