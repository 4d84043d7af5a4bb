/*
 * Runs the client's network work on two threads that share one mutex, one condition variable and
 * one list of completions. Writes enter incoming_, move to the on-disk queue_ and leave it once
 * answered; other requests wait in jobs_ and are lost if the client stops first. The worker alone
 * touches queue_ between Start and the joins in Stop, which is why it may use it unlocked. Network
 * calls are made with the mutex released, so the main thread does not wait for the server. Load
 * comes first, then Start, and a stopped Core is not started again.
 */
#include "backend/client/BackendClientCore.h"

#include <algorithm>

#include "backend/client/PrivateFile.h"

namespace hw::backend {
namespace {

// The wait doubles after each failed attempt up to the cap: 250, 500, 1000, 2000, 4000, then 5000
// ms. An answered write sets it back to 250.
constexpr auto kFirstRetry = std::chrono::milliseconds(250);
constexpr auto kLongestRetry = std::chrono::milliseconds(5000);

// Only these two codes end a session; other errors, such as a refused write, leave the user signed
// in.
bool IsSessionRejected(const Reply& reply) {
  const BackendError code = reply.code();
  return code == BackendError::InvalidUserToken || code == BackendError::UserTokenExpired;
}

}  // namespace

BackendClient::Core::Core(TransportFactory factory, std::string statePath, std::string queuePath, std::string identity,
                          int pushPollMillis)
    : factory_(std::move(factory)),
      statePath_(std::move(statePath)),
      identity_(std::move(identity)),
      pushPollMillis_(pushPollMillis),
      queue_(std::move(queuePath)) {}

BackendClient::Core::~Core() { Stop(); }

void BackendClient::Core::Load(std::vector<std::string>& problems) {
  std::string problem;
  queue_.Load(problem);
  if (!problem.empty()) problems.push_back(problem);
  // Numbering goes on from the loaded queue, so a new write's callback in writeDone_ is not filed
  // under the number of an old one. Writes from an earlier run have no callback and finish
  // silently.
  nextTicket_ = queue_.nextSeq();
  queued_ = queue_.size();
  if (statePath_.empty()) return;
  auto text = ReadFileText(statePath_);
  if (!text) return;
  auto state = ParseLimitedJson(*text, 64 * 1024, 8);
  // A file that belongs to another backend is ignored without a message; only an unreadable one is
  // reported. The object check comes first because value() throws on other JSON types.
  if (!state || !state->is_object() || state->value("backend", "") != identity_) {
    if (!state || !state->is_object()) problems.push_back("the saved sign-in " + statePath_ + " does not decode; signed out");
    return;
  }
  ClientSession s;
  s.uid = state->value("uid", "");
  s.email = state->value("email", "");
  s.token = state->value("token", "");
  s.expiresMillis = state->value("expiresAt", std::int64_t{0});
  s.pushCursor = state->value("pushCursor", std::int64_t{0});
  if (!s.uid.empty() && !s.token.empty()) session_ = std::move(s);
}

// The caller holds mutex_. When signed out, only the backend name is written, and the next Load
// then finds no uid or token and restores nobody.
void BackendClient::Core::PersistSession() {
  if (statePath_.empty()) return;
  Json state = {{"backend", identity_}};
  if (session_) {
    state["uid"] = session_->uid;
    state["email"] = session_->email;
    state["token"] = session_->token;
    state["expiresAt"] = session_->expiresMillis;
    state["pushCursor"] = session_->pushCursor;
  }
  WritePrivateFile(statePath_, DumpJson(state));
}

void BackendClient::Core::Start() {
  worker_ = std::thread([this] { WorkLoop(); });
}

// Sets the flag under the mutex so that no waiting thread misses it, and interrupts calls under
// way so the joins do not last a whole poll. The mutex is released before joining because both
// loops need it to finish. Later calls return at once, so the destructor may call it again.
void BackendClient::Core::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    for (auto* t : live_) t->Interrupt();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (push_.joinable()) push_.join();
  // Writes made in the last moments before quitting still go to disk, to be sent on the next run.
  for (auto& w : incoming_) queue_.Append(std::move(w));
  incoming_.clear();
}

std::optional<ClientSession> BackendClient::Core::session() {
  std::lock_guard lock(mutex_);
  return session_;
}

void BackendClient::Core::SetSession(std::optional<ClientSession> session) {
  std::lock_guard lock(mutex_);
  session_ = std::move(session);
  PersistSession();
}

void BackendClient::Core::Submit(ClientJob job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  // Both threads wait on the same condition, so all are woken: a single wake-up could go to the
  // push thread, which ignores it, and leave the worker asleep.
  wake_.notify_all();
}

void BackendClient::Core::SubmitWrite(const std::string& op, Json body, std::function<void(const Reply&)> onMain) {
  {
    std::lock_guard lock(mutex_);
    const std::uint64_t seq = nextTicket_++;
    // The token is fixed now, not when sending, so a write that waits through a sign-out or a
    // change of user still goes out for the user who made it.
    incoming_.push_back({seq, op, std::move(body), session_ ? session_->token : std::string()});
    // Callbacks cannot be saved to disk with the write, so they are kept apart under its number
    // until SendHeadWrite looks them up.
    if (onMain) writeDone_[seq] = std::move(onMain);
    ++queued_;
  }
  wake_.notify_all();
}

void BackendClient::Core::SubmitSignOut() {
  {
    std::lock_guard lock(mutex_);
    if (!session_) return;
    // Takes its place in the write queue with the old token, so the session is revoked only after
    // the writes queued before it. The local session ends right here.
    incoming_.push_back({nextTicket_++, "auth/signout", Json::object(), session_->token});
    ++queued_;
    session_.reset();
    PersistSession();
  }
  wake_.notify_all();
}

void BackendClient::Core::Post(std::function<void()> completion) {
  std::lock_guard lock(mutex_);
  completions_.push_back(std::move(completion));
}

std::vector<std::function<void()>> BackendClient::Core::TakeCompletions() {
  std::lock_guard lock(mutex_);
  std::vector<std::function<void()>> out;
  // The batch is handed out so that callbacks run without the mutex; one that submits new work
  // would otherwise deadlock on it.
  out.swap(completions_);
  return out;
}

std::size_t BackendClient::Core::pendingWrites() {
  std::lock_guard lock(mutex_);
  return queued_;
}

bool BackendClient::Core::Pause(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds d) {
  // The predicate makes wake-ups for new jobs go back to waiting, so only stopping ends the pause
  // early. The lock is released during the wait and held again on return.
  wake_.wait_for(lock, d, [&] { return stopping_; });
  return !stopping_;
}

// Must be called without mutex_, which it takes itself. The token comparison protects a newer
// sign-in: if a reply rejects token A after the user signed in with token B, B stays.
void BackendClient::Core::ForgetSessionIfRejected(const std::string& token, const Reply& reply) {
  if (!IsSessionRejected(reply)) return;
  std::lock_guard lock(mutex_);
  // The server no longer knows this session (signed out elsewhere, expired): nobody is signed in here either.
  if (session_ && session_->token == token) {
    session_.reset();
    PersistSession();
  }
}

// Sends the oldest queued write; false when the server could not be reached.
bool BackendClient::Core::SendHeadWrite(BackendTransport& transport) {
  const QueuedWrite& head = queue_.front();
  Request request{head.op, head.body, head.token, ""};
  const Reply reply = transport.Call(request);
  // The write stays at the head and is tried again. Any real answer, even an error, removes it
  // below, so a refused write cannot block those behind it.
  if (reply.status == kUnreachable) return false;
  ForgetSessionIfRejected(head.token, reply);
  // Copied before PopFront, since head refers to the entry being removed.
  const std::uint64_t seq = head.seq;
  queue_.PopFront();
  std::lock_guard lock(mutex_);
  --queued_;
  if (auto it = writeDone_.find(seq); it != writeDone_.end()) {
    auto done = std::move(it->second);
    writeDone_.erase(it);
    completions_.push_back([done = std::move(done), reply] { done(reply); });
  }
  return true;
}

// Each round does one thing in a fixed order: store new writes, send the oldest write if it is
// due, run one job, or sleep. It then starts over, so new writes come before waiting jobs.
void BackendClient::Core::WorkLoop() {
  std::unique_ptr<BackendTransport> transport = factory_();
  {
    std::lock_guard lock(mutex_);
    live_.push_back(transport.get());
  }
  auto retry = kFirstRetry;
  auto retryAt = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!incoming_.empty()) {
      std::deque<QueuedWrite> arrived;
      arrived.swap(incoming_);
      // Appending may write to disk, so the main thread is not kept waiting on the mutex
      // meanwhile.
      lock.unlock();
      for (auto& w : arrived) queue_.Append(std::move(w));
      lock.lock();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    // While a retry is pending this is skipped and jobs still run, so reads and sign-ins get their
    // own answer during an outage.
    if (!queue_.empty() && now >= retryAt) {
      lock.unlock();
      const bool reached = SendHeadWrite(*transport);
      lock.lock();
      if (reached) {
        retry = kFirstRetry;
      } else {
        retryAt = std::chrono::steady_clock::now() + retry;
        retry = std::min(retry * 2, kLongestRetry);
      }
      continue;
    }
    if (!jobs_.empty()) {
      ClientJob job = std::move(jobs_.front());
      jobs_.pop_front();
      // Unlike a write, a job takes the token at sending time, so a read submitted right after a
      // sign-in uses the session that sign-in has just stored.
      if (job.needsSession) job.request.token = session_ ? session_->token : std::string();
      lock.unlock();
      const Reply reply = transport->Call(job.request);
      if (job.needsSession) ForgetSessionIfRejected(job.request.token, reply);
      if (job.onWorker) job.onWorker(reply);
      lock.lock();
      if (job.onMain) completions_.push_back([done = std::move(job.onMain), reply] { done(reply); });
      continue;
    }
    // Needs no predicate: work is added under the mutex and the loop checks again after waking, so
    // a spurious wake-up costs one round.
    if (!queue_.empty()) wake_.wait_until(lock, retryAt);
    else wake_.wait(lock);
  }
  // Still under the mutex, and before the transport is destroyed, so Stop cannot interrupt a dead
  // pointer.
  live_.erase(std::find(live_.begin(), live_.end(), transport.get()));
}

void BackendClient::Core::StartPush(std::function<void(const std::string&)> onToken,
                                    std::function<void(const PushMessage&)> onMessage) {
  std::lock_guard lock(mutex_);
  // One push thread per Core; a repeated call is ignored and its handlers are dropped.
  if (pushStarted_ || stopping_) return;
  pushStarted_ = true;
  push_ = std::thread([this, onToken = std::move(onToken), onMessage = std::move(onMessage)] { PushLoop(onToken, onMessage); });
}

void BackendClient::Core::PushLoop(std::function<void(const std::string&)> onToken,
                                   std::function<void(const PushMessage&)> onMessage) {
  std::unique_ptr<BackendTransport> transport = factory_();
  std::unique_lock lock(mutex_);
  live_.push_back(transport.get());
  while (!stopping_) {
    if (!session_) {
      Pause(lock, std::chrono::milliseconds(100));
      continue;
    }
    // A copy, because the session may change or vanish while the lock is released for the call.
    const ClientSession s = *session_;
    lock.unlock();
    // Registers once per user: a different uid signing in registers again, a failed attempt is
    // repeated after a second.
    if (pushRegisteredFor_ != s.uid) {
      const Reply reply = transport->Call({"push/register", Json::object(), s.token, ""});
      lock.lock();
      if (reply.status == 200 && reply.body.contains("deviceToken") && reply.body["deviceToken"].is_string()) {
        pushRegisteredFor_ = s.uid;
        completions_.push_back([onToken, token = reply.body["deviceToken"].get<std::string>()] { onToken(token); });
      } else {
        Pause(lock, std::chrono::milliseconds(1000));
      }
      continue;
    }
    const auto asked = std::chrono::steady_clock::now();
    const Reply reply =
        transport->Call({"push/poll", {{"after", s.pushCursor}, {"waitMillis", pushPollMillis_}}, s.token, ""});
    const bool answeredAtOnce = std::chrono::steady_clock::now() - asked < std::chrono::milliseconds(100);
    lock.lock();
    auto found = reply.body.find("messages");
    const Json* messages = reply.status == 200 && found != reply.body.end() ? &*found : nullptr;
    if (!messages || !messages->is_array()) {
      Pause(lock, std::chrono::milliseconds(1000));
      continue;
    }
    std::int64_t cursor = s.pushCursor;
    for (const auto& m : *messages) {
      // Entries without an integer id are skipped, since the cursor could not move past them.
      if (!m.is_object() || !m.contains("id") || !m["id"].is_number_integer()) continue;
      PushMessage message{m["id"].get<std::int64_t>(), m.value("title", ""), m.value("body", ""), m.value("sentAt", std::int64_t{0})};
      cursor = std::max(cursor, message.id);
      completions_.push_back([onMessage, message] { onMessage(message); });
    }
    // Stored only if the same user is still signed in. From cursor 5, messages 7, 9 and 8 give 9,
    // and the next poll asks for what comes after 9.
    if (cursor != s.pushCursor && session_ && session_->uid == s.uid) {
      session_->pushCursor = cursor;
      PersistSession();
    }
    // An empty answer that did not wait: the server has no poll slot free; ask again a little later.
    if (messages->empty() && answeredAtOnce && pushPollMillis_ > 0) Pause(lock, std::chrono::milliseconds(1000));
  }
  live_.erase(std::find(live_.begin(), live_.end(), transport.get()));
}

}  // namespace hw::backend
