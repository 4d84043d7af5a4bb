/*
 * Hashes and verifies passwords with libsodium, letting a limited number of calls run at a time.
 * The constructor turns the cost into libsodium limits and settles the thread count. Hash and
 * Verify each take a slot with Enter, do the slow work without holding the mutex, and give the
 * slot back with Leave.
 */
#include "backend/service/PasswordHasher.h"

#include <sodium.h>

#include <thread>

namespace hw::backend {

const char* PasswordCostName(PasswordCost cost) {
  switch (cost) {
    case PasswordCost::Interactive: return "interactive";
    case PasswordCost::Moderate: return "moderate";
    case PasswordCost::Sensitive: return "sensitive";
    case PasswordCost::Minimal: return "minimal-for-tests";
  }
  return "interactive";
}

bool ParsePasswordCost(const std::string& name, PasswordCost& out) {
  // Goes through PasswordCostName, so both directions share one spelling. `out` is left untouched
  // when the name is unknown.
  for (PasswordCost c : {PasswordCost::Interactive, PasswordCost::Moderate, PasswordCost::Sensitive, PasswordCost::Minimal}) {
    if (name == PasswordCostName(c)) {
      out = c;
      return true;
    }
  }
  return false;
}

PasswordHasher::PasswordHasher(PasswordCost cost, int threads) {
  if (sodium_init() < 0) std::abort();  // No randomness source: nothing here could be safe.
  switch (cost) {
    case PasswordCost::Interactive:
      opsLimit_ = crypto_pwhash_OPSLIMIT_INTERACTIVE;
      memLimit_ = crypto_pwhash_MEMLIMIT_INTERACTIVE;
      break;
    case PasswordCost::Moderate:
      opsLimit_ = crypto_pwhash_OPSLIMIT_MODERATE;
      memLimit_ = crypto_pwhash_MEMLIMIT_MODERATE;
      break;
    case PasswordCost::Sensitive:
      opsLimit_ = crypto_pwhash_OPSLIMIT_SENSITIVE;
      memLimit_ = crypto_pwhash_MEMLIMIT_SENSITIVE;
      break;
    case PasswordCost::Minimal:
      opsLimit_ = crypto_pwhash_OPSLIMIT_MIN;
      memLimit_ = crypto_pwhash_MEMLIMIT_MIN;
      break;
  }
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // Zero or less means one per core, and 1 if the core count is unknown, because a limit of 0
  // would make Enter wait forever.
  threads_ = threads > 0 ? threads : (cores > 0 ? cores : 1);
}

void PasswordHasher::Enter() {
  std::unique_lock lock(mutex_);
  // The predicate is checked again after each wake-up, so a spurious one cannot push running_ past
  // threads_.
  slot_.wait(lock, [&] { return running_ < threads_; });
  ++running_;
}

void PasswordHasher::Leave() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  // One slot was freed, so one waiter is enough.
  slot_.notify_one();
}

std::optional<std::string> PasswordHasher::Hash(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  Enter();
  const int rc = crypto_pwhash_str_alg(out, password.data(), password.size(), opsLimit_, memLimit_,
                                       crypto_pwhash_ALG_ARGON2ID13);
  Leave();
  if (rc != 0) return std::nullopt;
  return std::string(out);
}

bool PasswordHasher::Verify(const std::string& encodedHash, const std::string& password) {
  Enter();
  // The stored string carries its own cost, so hashes made at another cost still verify.
  const int rc = crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size());
  Leave();
  // A wrong password, a malformed hash and a lack of memory all come back as false.
  return rc == 0;
}

}  // namespace hw::backend
