/*
 * Adapts the backend client to the seed inventory's storage interface: snapshots become
 * ReadResult, with the value as raw JSON text, and write results become a flag and a message. The
 * two queries look the client up with TryLocal and answer false or empty when there is none.
 */
#include "game/accounts/BackendSeedCloud.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"

namespace hw {

using backend::BackendClient;

bool BackendSeedCloud::IsAvailable() const {
  const auto* client = world_.TryLocal<BackendClient>();
  return client && client->configured();
}

std::string BackendSeedCloud::SignedInUserId() const {
  const auto* client = world_.TryLocal<BackendClient>();
  return client && client->CurrentUser() ? client->CurrentUser()->uid : std::string();
}

void BackendSeedCloud::ReadOnce(const std::string& path, std::function<void(ReadResult)> done) {
  world_.Local<BackendClient>().GetValue(path, [done = std::move(done)](const backend::DataSnapshot& snapshot) {
    ReadResult r;
    r.ok = snapshot.ok();
    r.error = snapshot.message;
    // A successful read of an absent or null value keeps ok true and leaves json unset, so callers
    // can tell no data from a failure.
    if (r.ok && snapshot.exists && !snapshot.value.is_null()) r.json = snapshot.GetRawJsonValue();
    done(std::move(r));
  });
}

void BackendSeedCloud::SetRawJson(const std::string& path, const std::string& json,
                                  std::function<void(bool ok, const std::string& error)> done) {
  world_.Local<BackendClient>().SetRawJsonValue(path, json, [done = std::move(done)](const backend::BackendResult& r) {
    if (done) done(r.ok(), r.message);
  });
}

}  // namespace hw
