#pragma once
// What the service logic is told by the server's settings (or by the game for
// the embedded backend).
#include <cstdint>
#include <map>
#include <string>

#include "backend/protocol/DataLimits.h"

namespace hw::backend {

/// argon2id cost. Interactive is the production default; Minimal exists only so
/// that tests registering many users stay fast and must never be served.
enum class PasswordCost { Interactive, Moderate, Sensitive, Minimal };

struct SignInLimits {
  int failuresPerAccount = 5;        ///< Wrong passwords before the account is held off. [Limit: >= 1]
  int accountWindowSeconds = 300;    ///< How long failures count. [Limit: >= 1]
  int attemptsPerAddress = 30;       ///< Sign-ins and registrations from one address... [Limit: >= 1]
  int addressWindowSeconds = 60;     ///< ...within this window. [Limit: >= 1]
};

struct ServiceSettings {
  PasswordCost passwordCost = PasswordCost::Interactive;
  std::int64_t sessionSeconds = 30LL * 24 * 3600;  ///< Lifetime of a session token. [Limit: >= 1]
  SignInLimits signIn;
  DataLimits data;
  /// Remote configuration values as text (numbers and flags as their JSON text).
  std::map<std::string, std::string> remoteConfig;
  std::string relayTokenSecret;  ///< Empty: no relay tokens are issued.
  std::int64_t relayTokenSeconds = 3600;  ///< [Limit: >= 60]
  int longPollMillis = 20000;    ///< Longest wait of one push poll. [Limit: 0..60000]
  int maxLongPolls = 32;         ///< Waiting polls at once; more are answered at once, empty. [Limit: >= 1]
  int hashThreads = 0;           ///< argon2id hashes at once; 0: one per core.
};

const char* PasswordCostName(PasswordCost cost);
bool ParsePasswordCost(const std::string& name, PasswordCost& out);

}  // namespace hw::backend
