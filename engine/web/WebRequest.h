#pragma once
// Downloads over HTTP for one World, reached as world.Local<WebRequests>().
// A transfer runs on a thread of its own with a byte cap and a connect and a
// total timeout; its completion runs on the World's main thread, in
// OnFrameStart of a later frame, never inside the call. Only http:// and
// https:// addresses are fetched (redirects included): any other address
// completes with an error and no request is made.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace hw {

class World;

struct WebRequestLimits {
  std::size_t maxBytes = 1024 * 1024;  ///< A larger body fails the transfer. [Limit: > 0]
  long connectTimeoutMillis = 5000;
  long totalTimeoutMillis = 15000;     ///< The whole transfer, redirects included.
};

struct WebResponse {
  bool ok = false;   ///< A 2xx answer whose whole body arrived within the limits.
  long status = 0;   ///< The HTTP status, 0 when none came.
  std::string error; ///< Why not, for the log.
  std::string body;
};

/// "http://" or "https://" at the start (the only addresses fetched or opened).
bool IsWebAddress(std::string_view url);

class WebRequests final : public WorldSystem {
 public:
  explicit WebRequests(World& world);
  ~WebRequests() override;
  WebRequests(const WebRequests&) = delete;
  WebRequests& operator=(const WebRequests&) = delete;

  /// Fetches `url` with GET; `done` gets the response on the main thread.
  void Get(const std::string& url, WebRequestLimits limits, std::function<void(const WebResponse&)> done);
  /// Transfers started whose completion has not run yet.
  std::size_t pending() const { return pending_; }

  void OnFrameStart(float deltaTime) override;
  int systemOrder() const override { return -49; }

 private:
  struct Finished {
    std::function<void(const WebResponse&)> done;
    WebResponse response;
  };
  void Post(std::function<void(const WebResponse&)> done, WebResponse response);
  void JoinFinishedThreads();

  std::mutex mutex_;
  std::vector<Finished> finished_;
  struct Transfer {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> over;
  };
  std::vector<Transfer> transfers_;
  std::shared_ptr<std::atomic<bool>> stopping_;
  std::size_t pending_ = 0;
};

}  // namespace hw
