/*
 * Gives backend tests a service they call directly, with no HTTP in between. Constructing the
 * fixture opens a store in a temporary folder, and every helper goes through Call, which hands one
 * operation to the service and returns its reply. Register yields the token that Read and Set then
 * send as that user.
 */
#pragma once
// A BackendService on a fresh SQLite file with a clock the test moves and the
// cheap test-only password cost, plus helpers that speak its operations.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "backend/service/BackendService.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

using backend::BackendError;
using backend::Json;

inline backend::ServiceSettings CheapSettings() {
  backend::ServiceSettings s;
  s.passwordCost = backend::PasswordCost::Minimal;
  s.longPollMillis = 2000;
  return s;
}

class ServiceFixture : public ::testing::Test {
 protected:
  explicit ServiceFixture(backend::ServiceSettings settings = CheapSettings()) { Open(std::move(settings)); }

  void Open(backend::ServiceSettings settings) {
    // The old service goes first, so it has let go of the database before the same file is opened
    // again. A second Open therefore restarts the service on the data already written.
    service_.reset();
    auto store = backend::OpenStore({dir_.path() + "/backend.sqlite", true, 4});
    ASSERT_TRUE(store.ok()) << store.error();
    service_ = std::make_unique<backend::BackendService>(std::move(*store), std::move(settings), [this] { return now_.load(); });
  }

  backend::Reply Call(const std::string& op, Json body = Json::object(), const std::string& token = "",
                      const std::string& address = "10.0.0.1") {
    return service_->Handle({op, std::move(body), token, address});
  }

  struct User {
    std::string uid, email, token;
  };
  User Register(const std::string& email, const std::string& password = "secret1") {
    auto r = Call("auth/register", {{"email", email}, {"password", password}}, "", "reg-" + email);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return {r.body.value("uid", ""), r.body.value("email", ""), r.body.value("token", "")};
  }
  Json Read(const User& u, const std::string& path) {
    auto r = Call("db/get", {{"path", path}}, u.token);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    // A path that holds nothing gives a null Json.
    return r.body.value("exists", false) ? r.body["value"] : Json();
  }
  backend::Reply Set(const User& u, const std::string& path, Json value) {
    return Call("db/set", {{"path", path}, {"value", std::move(value)}}, u.token);
  }

  TempDir dir_;
  // Time stands still until a test stores a new value here.
  std::atomic<std::int64_t> now_{1767225600000LL};
  std::unique_ptr<backend::BackendService> service_;
};

}  // namespace hw::test
