#include "content/online/RelayBotPlay.h"

#include <chrono>
#include <memory>
#include <thread>

#include "content/online/OnlinePanels.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "game/bots/BotMatch.h"
#include "game/online/ReconnectAndJoin.h"
#include "net/client/RelayRegions.h"
#include "net/transport/EnetClientTransport.h"

namespace hw {

namespace {

/// Keeps the frames of one process at `speed` times real time.
class FramePacer {
 public:
  explicit FramePacer(double speed) : speed_(speed) {}
  /// Called once per World per frame; `worlds` Worlds make one frame.
  void OnWorldFrame(World& w) {
    if (&w != first_ && first_) return;
    first_ = &w;
    ++frames_;
    const double due = start_ + frames_ * BotMatch::kFrame / speed_;
    const double now = clock_.RealtimeSeconds();
    if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
  }

 private:
  SystemClock clock_;
  double speed_;
  double start_ = clock_.RealtimeSeconds();
  long long frames_ = 0;
  World* first_ = nullptr;
};

/// How long the recovery window has been waiting for this World's bot.
struct RetryWait {
  float seconds = 0.0f;
};

/// Presses the recovery window's retry as a player would: a moment after it can be pressed.
void PressRetryWhenShown(World& w, float after) {
  ReconnectAndJoin* dog = w.Instance<ReconnectAndJoin>();
  if (!dog || !dog->recoveryWindow || !dog->retryButton) return;
  float& shownFor = w.Local<RetryWait>().seconds;
  if (!dog->recoveryWindow->activeSelf() || !dog->retryButton->interactable) {
    shownFor = 0.0f;
    return;
  }
  shownFor += w.time().deltaTime;
  if (shownFor < after) return;
  shownFor = 0.0f;
  dog->retryButton->onClick.Invoke();
}

}  // namespace

net::Status UseRelayForBots(BotMatchSettings& settings, const RelayBotOptions& options) {
  auto address = ParseRelayAddress(options.address);
  if (!address) return net::Error{address.error()};
  if (!(options.speed > 0.0)) return net::Error{"the speed must be more than 0"};
  settings.relay = net::EnetClientTransport::Factory({address->host, address->port});
  settings.userIdPrefix = options.userIdPrefix;
  settings.prepareOnline = [](World& w) {
    // A bot's machine is online as far as the game is concerned: the relay it plays over is its network.
    w.Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
    AddConnectionWatchdog(w);
  };
  auto pacer = std::make_shared<FramePacer>(options.speed);
  const float retryAfter = options.retryAfterSeconds;
  settings.afterFrame = [pacer, retryAfter](World& w) {
    PressRetryWhenShown(w, retryAfter);
    pacer->OnWorldFrame(w);
  };
  return net::Status::Ok();
}

}  // namespace hw
