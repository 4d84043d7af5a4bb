/*
 * Runs each HTTP download on its own thread and hands the result back on the World's thread. Get
 * starts a transfer, Fetch performs it with libcurl, Post queues the response under mutex_, and
 * OnFrameStart runs the completions. The stopping_ flag is shared with the workers so that the
 * destructor can end them early. pending_ and transfers_ have no lock, so Get must be called on
 * the thread that runs OnFrameStart.
 */
#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/core/World.h"

namespace hw {

namespace {

// libcurl asks for one initialisation per process before any transfer; it
// holds no state of ours.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TransferState {
  std::string body;
  std::size_t maxBytes = 0;
  bool overCap = false;
  const std::atomic<bool>* stopping = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  const size_t bytes = size * count;
  // Counted as data arrives, because a server need not announce a length. With a cap of 100 and 90
  // bytes held, a block of 16 is refused whole; reaching exactly 100 is allowed.
  if (state->body.size() + bytes > state->maxBytes) {
    state->overCap = true;
    return 0;  // a short write makes curl end the transfer
  }
  state->body.append(data, bytes);
  return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* state = static_cast<TransferState*>(user);
  // A non-zero return makes curl abort, which spares the destructor a wait for the full timeout.
  return state->stopping->load() ? 1 : 0;
}

WebResponse Fetch(const std::string& url, const WebRequestLimits& limits, const std::atomic<bool>& stopping) {
  WebResponse response;
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "curl не запустился";
    return response;
  }
  TransferState state;
  state.maxBytes = limits.maxBytes;
  state.stopping = &stopping;
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMillis);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMillis);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  // Keeps curl from using signals for timeouts, which are unsuitable in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "hedgewatch/" HW_VERSION);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
  // Curl does not call the progress function unless this is switched off.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  curl_easy_cleanup(curl);
  // Tested first, since a refused block would otherwise show up as curl's general write error.
  if (state.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = "ответ больше " + std::to_string(limits.maxBytes) + " байт";
  } else if (code != CURLE_OK) {
    response.error = errorText[0] ? errorText : curl_easy_strerror(code);
  } else if (response.status < 200 || response.status > 299) {
    response.error = "HTTP " + std::to_string(response.status);
  } else {
    response.ok = true;
    response.body = std::move(state.body);
  }
  return response;
}

}  // namespace

bool IsWebAddress(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

WebRequests::WebRequests(World&) : stopping_(std::make_shared<std::atomic<bool>>(false)) {}

WebRequests::~WebRequests() {
  // Set before joining, so running transfers see it and stop. The threads use this object, so they
  // must end before its members go; completions that have not run by then are dropped.
  stopping_->store(true);
  for (Transfer& t : transfers_)
    if (t.thread.joinable()) t.thread.join();
}

void WebRequests::Get(const std::string& url, WebRequestLimits limits, std::function<void(const WebResponse&)> done) {
  ++pending_;
  if (!IsWebAddress(url)) {
    WebResponse refused;
    refused.error = "адрес не http:// и не https://";
    // Queued like a real response, so the caller never has its completion run inside Get.
    Post(std::move(done), std::move(refused));
    return;
  }
  InitCurlOnce();
  auto over = std::make_shared<std::atomic<bool>>(false);
  auto stopping = stopping_;
  Transfer transfer;
  transfer.over = over;
  transfer.thread = std::thread([this, url, limits, done = std::move(done), over, stopping]() mutable {
    WebResponse response = Fetch(url, limits, *stopping);
    if (!stopping->load()) Post(std::move(done), std::move(response));
    // Set last, after any Post, so a thread marked as over has almost nothing left to do when it
    // is joined.
    over->store(true);
  });
  transfers_.push_back(std::move(transfer));
}

void WebRequests::Post(std::function<void(const WebResponse&)> done, WebResponse response) {
  std::lock_guard lock(mutex_);
  finished_.push_back({std::move(done), std::move(response)});
}

void WebRequests::JoinFinishedThreads() {
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->over->load()) {
      it->thread.join();
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
}

void WebRequests::OnFrameStart(float) {
  std::vector<Finished> ready;
  {
    std::lock_guard lock(mutex_);
    // Taken out under the lock but run without it: a completion may call Get, which can Post and
    // lock mutex_ again. Whatever it queues waits for a later call.
    ready.swap(finished_);
  }
  for (Finished& f : ready) {
    // Lowered first, so a completion reading pending() does not count itself.
    --pending_;
    if (f.done) f.done(f.response);
  }
  JoinFinishedThreads();
}

}  // namespace hw
