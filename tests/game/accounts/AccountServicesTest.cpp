// Start-up of the account side: the wallet and the multiplier on the embedded
// backend, and nothing at all on an address the client refuses.
#include <gtest/gtest.h>

#include "game/accounts/AccountServices.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/CoinsMultipiller.h"
#include "tests/game/accounts/AccountsKit.h"

namespace hw::test {
namespace {

class AccountServicesTest : public AccountsFixture {};

TEST_F(AccountServicesTest, TheEmbeddedBackendCarriesTheWalletOfANewPlayer) {
  auto world = MakeWorld(1, "phone", dir_.path() + "/phone");
  backend::BackendOptions options;
  options.embeddedDatabase = dir_.path() + "/embedded.sqlite";
  options.embeddedSettings = Settings();
  ASSERT_TRUE(StartAccountServices(*world, options));
  CloudManager* wallet = CloudManager::Instance(*world);
  ASSERT_NE(wallet, nullptr);
  world->Step(kFrame);  // they link themselves when they start
  EXPECT_EQ(world->Local<WalletLink>().wallet, wallet);
  EXPECT_NE(world->Local<WalletLink>().multiplier, nullptr);
  const std::string uid = SignUp(*world, "player@example.com");
  ASSERT_TRUE(StepUntil(*world, [&] { return wallet->coinsLoaded && wallet->userId() == uid; }));
  EXPECT_TRUE(wallet->TryAddCoins(100));
  Drain(*world);
  EXPECT_EQ(Read(*world, CloudManager::CoinsPath(uid)).value, 100);
}

TEST_F(AccountServicesTest, AnAddressTheClientRefusesStartsNothing) {
  auto world = MakeWorld(1, "phone");
  backend::BackendOptions options;
  options.serverUrl = "ftp://backend.example";
  EXPECT_FALSE(StartAccountServices(*world, options));
  EXPECT_EQ(CloudManager::Instance(*world), nullptr);
  EXPECT_TRUE(world->log().Contains(LogLevel::Error, "Аккаунты недоступны"));
}

}  // namespace
}  // namespace hw::test
