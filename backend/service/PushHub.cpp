/*
 * Stores push messages and lets clients wait for them. Send writes to the store first and then
 * raises generation_ under the mutex, which wakes the polls. Poll alternates between a store
 * lookup without the lock and a wait with it, until it has messages, an error, a stop or its
 * deadline.
 */
#include "backend/service/PushHub.h"

#include <sodium.h>

#include <chrono>

#include "backend/service/Accounts.h"
#include "net/protocol/Utf8.h"

namespace hw::backend {

Outcome<std::int64_t> PushHub::Send(const std::string& uid, const std::string& title, const std::string& body) {
  if (title.size() > kMaxTextBytes || body.size() > kMaxTextBytes || !net::IsValidUtf8(title) || !net::IsValidUtf8(body)) {
    return Fail(BackendError::InvalidValue, "push text too long or not UTF-8");
  }
  auto id = store_.InsertPush({0, uid, title, body, now_()});
  if (!id) return Fail(BackendError::Failure, id.error());
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  arrived_.notify_all();
  return *id;
}

Outcome<std::vector<PushRecord>> PushHub::Poll(const std::string& uid, std::int64_t afterId, int waitMillis) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMillis));
  std::unique_lock lock(mutex_);
  // Past the number of waiting polls a poll answers at once: each waits on a server thread.
  const bool mayWait = waiting_ < maxWaiting_ && !stopped_;
  if (mayWait) ++waiting_;
  while (true) {
    // Noted before the lock is released: a Send that lands during the lookup changes generation_,
    // so the wait below ends at once instead of missing it.
    const std::uint64_t seen = generation_;
    lock.unlock();
    auto found = store_.PushAfter(uid, afterId, kMaxBatch);
    lock.lock();
    // Tested after the lookup, so even a poll with waitMillis 0, or one without a slot, looks in
    // the store once.
    if (!found || !found->empty() || !mayWait || stopped_ || std::chrono::steady_clock::now() >= deadline) {
      if (mayWait) --waiting_;
      if (!found) return Fail(BackendError::Failure, found.error());
      return std::move(*found);
    }
    const auto wakeAt = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    arrived_.wait_until(lock, wakeAt, [&] { return generation_ != seen || stopped_; });
  }
}

Outcome<std::string> PushHub::RegisterDevice(const std::string& uid) {
  unsigned char raw[24];
  randombytes_buf(raw, sizeof raw);
  // 24 random bytes become 48 hex digits plus the terminating zero.
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  const std::string token = hex;
  if (auto s = store_.InsertDevice(uid, Accounts::HashToken(token), now_()); !s) return Fail(BackendError::Failure, s.error());
  return token;
}

void PushHub::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  arrived_.notify_all();
}

}  // namespace hw::backend
