#pragma once
// The threads behind a BackendClient: one worker that sends writes (in order,
// from the on-disk queue) and the other requests, one that long-polls for
// push messages. They never touch the World; what they finish is handed to
// the main thread as completions that OnFrameStart runs.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "backend/client/BackendClient.h"
#include "backend/client/BackendTransport.h"
#include "backend/client/WriteQueue.h"

namespace hw::backend {

struct ClientSession {
  std::string uid;
  std::string email;
  std::string token;
  std::int64_t expiresMillis = 0;
  std::int64_t pushCursor = 0;
};

struct ClientJob {
  Request request;
  bool needsSession = true;
  /// On the worker, right after the reply (session bookkeeping).
  std::function<void(const Reply&)> onWorker;
  /// On the main thread.
  std::function<void(const Reply&)> onMain;
};

class BackendClient::Core {
 public:
  Core(TransportFactory factory, std::string statePath, std::string queuePath, std::string identity, int pushPollMillis);
  ~Core();

  /// Loads the session and the queue; `problems` gets what could not be read.
  void Load(std::vector<std::string>& problems);
  void Start();
  void Stop();

  std::optional<ClientSession> session();
  void SetSession(std::optional<ClientSession> session);
  void Submit(ClientJob job);
  /// A write with its main-thread completion (may be empty).
  void SubmitWrite(const std::string& op, Json body, std::function<void(const Reply&)> onMain);
  void SubmitSignOut();
  void Post(std::function<void()> completion);
  std::vector<std::function<void()>> TakeCompletions();
  std::size_t pendingWrites();
  void StartPush(std::function<void(const std::string&)> onToken, std::function<void(const PushMessage&)> onMessage);

 private:
  void WorkLoop();
  void PushLoop(std::function<void(const std::string&)> onToken, std::function<void(const PushMessage&)> onMessage);
  bool SendHeadWrite(BackendTransport& transport);
  void PersistSession();
  void ForgetSessionIfRejected(const std::string& token, const Reply& reply);
  /// Waits on the condition up to `d`; false when stopping.
  bool Pause(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds d);

  TransportFactory factory_;
  std::string statePath_;
  std::string identity_;
  int pushPollMillis_;
  WriteQueue queue_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::optional<ClientSession> session_;
  std::deque<ClientJob> jobs_;
  std::deque<QueuedWrite> incoming_;
  std::map<std::uint64_t, std::function<void(const Reply&)>> writeDone_;
  std::uint64_t nextTicket_ = 1;
  std::size_t queued_ = 0;  ///< Writes submitted and not yet answered.
  std::vector<std::function<void()>> completions_;
  std::vector<BackendTransport*> live_;
  std::thread worker_;
  std::thread push_;
  bool pushStarted_ = false;
  std::string pushRegisteredFor_;
};

}  // namespace hw::backend
