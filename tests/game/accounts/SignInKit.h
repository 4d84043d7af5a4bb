#pragma once
// The sign-in screen and the menu guard on a real backend server of the test's
// own (the service core over HTTP on 127.0.0.1, so the operator can ban and the
// server can be stopped), with their interface objects made in code.
#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/accounts/AuthManager.h"
#include "game/accounts/BanRecord.h"
#include "game/accounts/MainMenuBanCheck.h"
#include "tests/backend/LocalServer.h"
#include "tests/game/accounts/AccountsKit.h"

namespace hw::test {

class SignInFixture : public AccountsFixture {
 protected:
  void SetUp() override {
    server_ = std::make_unique<LocalServer>(database());
    ASSERT_NE(server_->port(), 0);
    port_ = server_->port();
  }
  std::string database() const { return dir_.path() + "/server.sqlite"; }
  LocalServer& server() { return *server_; }
  void StopServer() { server_.reset(); }
  /// The same database on the same port.
  void RestartServer() {
    server_.reset();
    server_ = std::make_unique<LocalServer>(database(), port_);
  }

  /// The phone's World on the test's server; its state folder (and so its signed-in user) is kept between runs.
  std::unique_ptr<World> Phone(const std::string& name = "phone") {
    auto world = MakeWorld(1, name, dir_.path() + "/" + name);
    backend::BackendOptions options;
    options.serverUrl = "http://127.0.0.1:" + std::to_string(port_);
    EXPECT_TRUE(world->Local<backend::BackendClient>().Configure(options));
    // Sign-out paths load the start-up scene; an empty one is enough to see that they did.
    world->RegisterScene("MainLoad", [](World&) {});
    return world;
  }
  std::string Registered(World& world, const std::string& email) {
    const std::string uid = SignUp(world, email);
    world.Local<backend::BackendClient>().SignOut();
    return uid;
  }

  Button* MakeButton(World& w, const std::string& name, Transform* parent) {
    return w.CreateGameObject(name, parent)->AddComponent<Button>();
  }
  InputField* MakeField(World& w, const std::string& name, Transform* parent) {
    return w.CreateGameObject(name, parent)->AddComponent<InputField>();
  }

  AuthManager& SignInScreen(World& w) {
    World::ConstructionScope scope(w);
    GameObject* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    Transform* c = canvas->transform();
    auto* auth = w.CreateGameObject("Auth", c)->AddComponent<AuthManager>();
    auth->emailInput = MakeField(w, "Email", c);
    auth->passwordInput = MakeField(w, "Password", c);
    auth->passwordInput->contentType = InputField::ContentType::Password;
    auth->loginButton = MakeButton(w, "Login", c);
    auth->registerButton = MakeButton(w, "Register", c);
    auth->logoutButton = MakeButton(w, "Logout", c);
    auth->statusText = w.CreateGameObject("Status", c)->AddComponent<Text>();
    GameObject* panel = w.CreateGameObject("BanPanel", c);
    auth->bannedLogoutButton = MakeButton(w, "BannedLogout", panel->transform());
    auth->banPanel = panel;
    return *auth;
  }

  MainMenuBanCheck& MenuGuard(World& w) {
    World::ConstructionScope scope(w);
    GameObject* g = w.CreateGameObject("BanGuard");
    auto* guard = g->AddComponent<MainMenuBanCheck>();
    GameObject* panel = w.CreateGameObject("MenuBanPanel", g->transform());
    w.CreateGameObject("Message", panel->transform())->AddComponent<Text>();
    guard->logoutButton = MakeButton(w, "Logout", panel->transform());
    guard->banPanel = panel;
    return *guard;
  }

  static std::string Status(const AuthManager& auth) { return auth.statusText->text; }
  /// Steps until the screen has finished what it was doing (answer, check, record).
  static bool Settle(World& world, const AuthManager& auth) {
    return StepUntil(world, [&] { return auth.backendReady() && !auth.busy(); });
  }
  static bool CachedBanned(World& w, const std::string& uid) { return BanRecord::CachedAsBanned(w.prefs(), uid); }
  static bool HasCache(World& w) {
    return w.prefs().HasKey(BanRecord::BAN_STATUS_KEY) || w.prefs().HasKey(BanRecord::BANNED_USER_ID_KEY);
  }

  std::unique_ptr<LocalServer> server_;
  int port_ = 0;
};

}  // namespace hw::test
