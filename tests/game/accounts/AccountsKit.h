#pragma once
// Worlds whose backend client runs the embedded backend (the real service core
// in-process) on a test's own SQLite file, and the steps the account tests
// share: register, step until something holds, read what the database keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "backend/client/BackendClient.h"
#include "tests/support/StepUntil.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

class AccountsFixture : public ::testing::Test {
 protected:
  static backend::ServiceSettings Settings() {
    backend::ServiceSettings s;
    s.passwordCost = backend::PasswordCost::Minimal;
    return s;
  }
  /// A World (its own data folder `name`) on the embedded backend shared by this test.
  std::unique_ptr<World> EmbeddedWorld(const std::string& name, backend::ServiceSettings settings = Settings()) {
    auto world = MakeWorld(1, name, dir_.path() + "/" + name);
    backend::BackendOptions options;
    options.embeddedDatabase = dir_.path() + "/embedded.sqlite";
    options.embeddedSettings = std::move(settings);
    EXPECT_TRUE(world->Local<backend::BackendClient>().Configure(options));
    return world;
  }
  /// Registers (and so signs in) `email`; returns the uid.
  std::string SignUp(World& world, const std::string& email) { return Authenticate(world, email, true); }
  std::string SignIn(World& world, const std::string& email) { return Authenticate(world, email, false); }
  std::string Authenticate(World& world, const std::string& email, bool create) {
    std::optional<backend::AuthResult> result;
    auto& client = world.Local<backend::BackendClient>();
    auto done = [&](const backend::AuthResult& r) { result = r; };
    if (create) client.CreateUserWithEmailAndPassword(email, "secret1", done);
    else client.SignInWithEmailAndPassword(email, "secret1", done);
    EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    EXPECT_TRUE(result && result->ok()) << (result ? result->message : "no answer");
    return result ? result->user.uid : "";
  }
  backend::DataSnapshot Read(World& world, const std::string& path) {
    std::optional<backend::DataSnapshot> result;
    world.Local<backend::BackendClient>().GetValue(path, [&](const backend::DataSnapshot& r) { result = r; });
    EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    return result.value_or(backend::DataSnapshot{});
  }
  void Write(World& world, const std::string& path, backend::Json value) {
    std::optional<backend::BackendResult> result;
    world.Local<backend::BackendClient>().SetValue(path, std::move(value), [&](const backend::BackendResult& r) { result = r; });
    EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    EXPECT_TRUE(result && result->ok()) << (result ? result->message : "no answer");
  }
  /// Steps until the backend client has no write left unanswered.
  void Drain(World& world) {
    EXPECT_TRUE(StepUntil(world, [&] { return world.Local<backend::BackendClient>().pendingWrites() == 0; }));
  }

  TempDir dir_;
};

}  // namespace hw::test
