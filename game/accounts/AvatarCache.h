#pragma once
// Avatar pictures by web address for one World (world.Local<AvatarCache>()),
// behind PlayerProfileManager::TryValidateAndDownloadAvatar. An address is
// downloaded once: every later ask (the profile editor, each scoreboard row,
// however often a row redraws) gets the kept picture, and asks that come while
// the download runs wait for the same one. A picture that failed its check
// (not a picture, larger than 256x256) stays refused; an address that could not
// be reached is tried again only after kRetrySeconds. Clear() forgets every
// picture and refusal, and the result of a download started before it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "engine/web/WebRequest.h"

namespace hw {

class World;

class AvatarCache {
 public:
  using Done = std::function<void(std::shared_ptr<const Sprite>)>;
  static constexpr int kMaxSide = 256;
  /// Seconds (real time) before an address that could not be downloaded is asked for again.
  static constexpr double kRetrySeconds = 30.0;

  explicit AvatarCache(World& world) : world_(world) {}

  /// Calls `done` on the main thread with the validated picture of `url`, or null.
  void Get(const std::string& url, Done done);
  /// The picture kept for `url`, null when none is.
  std::shared_ptr<const Sprite> Kept(const std::string& url) const;
  void Clear();
  WebRequestLimits limits;
  /// Downloads started since the World began.
  int downloads() const { return downloads_; }

 private:
  struct Entry {
    enum class State { Downloading, Ready, Refused, Unreachable };
    State state = State::Downloading;
    std::shared_ptr<const Sprite> sprite;
    double retryAt = 0.0;
    std::vector<Done> waiters;
  };
  void Download(const std::string& url);
  void Finish(const std::string& url, const WebResponse& response);

  World& world_;
  std::map<std::string, Entry> entries_;
  int generation_ = 0;
  int downloads_ = 0;
};

}  // namespace hw
