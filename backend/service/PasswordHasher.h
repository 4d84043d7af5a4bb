#pragma once
// argon2id through libsodium. Hashes run at most `threads` at once: each takes
// its memory limit (64 MiB interactive) and a core, so a sign-in flood queues
// instead of exhausting the machine.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "backend/service/ServiceSettings.h"

namespace hw::backend {

class PasswordHasher {
 public:
  PasswordHasher(PasswordCost cost, int threads);
  /// The encoded hash (algorithm, cost and salt inside), or nothing when out of memory.
  std::optional<std::string> Hash(const std::string& password);
  bool Verify(const std::string& encodedHash, const std::string& password);
  int threads() const { return threads_; }

 private:
  void Enter();
  void Leave();

  unsigned long long opsLimit_;
  std::size_t memLimit_;
  int threads_;
  int running_ = 0;
  std::mutex mutex_;
  std::condition_variable slot_;
};

}  // namespace hw::backend
