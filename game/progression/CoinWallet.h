#pragma once
// The seam between a match's coins and the cloud wallet. The wallet and the
// remote coin multiplier are scene-independent services of the accounts
// side; they link themselves here when they start and unlink when they go,
// and the match side never needs to know their classes.
//
// A wallet's TryAddCoins may accept an amount that it has not yet been able to
// write (its balance not loaded, a later load replacing it), so match coins are
// handed over only while CanWriteCoins() holds; until then they wait in the
// preference store (PendingMatchCoins).
#include <string>

namespace hw {

class World;

class CoinWallet {
 public:
  virtual ~CoinWallet() = default;
  /// True while an addition would be written to the cloud now: the backend is
  /// ready, the device is online and the balance has been loaded.
  virtual bool CanWriteCoins() const = 0;
  /// Adds `amount` coins; false when refused.
  virtual bool TryAddCoins(int amount) = 0;
  /// The account whose coins this wallet holds (the signed-in user), empty for
  /// none. Match coins wait under their earner's id and go to that account only.
  virtual std::string OwnerId() const { return {}; }
};

class CoinMultiplierSource {
 public:
  virtual ~CoinMultiplierSource() = default;
  /// The event multiplier for match coins; 1 in normal play.
  virtual float CoinMultiplier() const = 0;
};

/// Per-World link to the wallet services; null while none is there.
struct WalletLink {
  CoinWallet* wallet = nullptr;
  CoinMultiplierSource* multiplier = nullptr;
};

/// Links (or with null unlinks) the wallet; a linked wallet is offered the
/// coins that wait from earlier matches.
void LinkCoinWallet(World& world, CoinWallet* wallet);
void LinkCoinMultiplier(World& world, CoinMultiplierSource* source);

/// The multiplier in force: the linked source's, or 1 (with a warning) when no
/// wallet service is there or its value is not a usable number.
float CurrentCoinMultiplier(World& world);

/// coins x multiplier to the nearest integer, halves to the even neighbour
/// (55.5 -> 56, 2.5 -> 2), held within 0..INT_MAX.
int MultipliedCoins(int coins, float multiplier);

}  // namespace hw
