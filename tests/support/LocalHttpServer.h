/*
 * A single background thread takes connections in turn, reads a request up to its blank line,
 * looks up the path and writes the reply, so a delayed answer holds back the next client.
 * Meanwhile the test's thread registers replies and reads counts, with one mutex guarding both
 * maps. A path has to be Set before the client asks for it, since an unknown one gets a 404.
 */
#pragma once
// A small HTTP/1.0 server of the test's own on 127.0.0.1 (a free port): each
// path answers a fixed status and body, optionally after a delay or by
// trickling, and every request is counted, so a test can see whether and how
// often a client asked.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace hw::test {

class LocalHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    int delayMillis = 0;  ///< Before the answer starts.
  };

  LocalHttpServer() {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listen_, 16);
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    // The thread still polls the socket, so it has to be joined before the close. When idle it
    // sees the flag after at most one 20 ms poll.
    stop_ = true;
    thread_.join();
    close(listen_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  void Set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  /// "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
  }
  int TotalRequests() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : counts_) n += count;
    return n;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int client = accept(listen_, nullptr, nullptr);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }
  void Answer(int client) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      pollfd p{client, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = recv(client, buf, sizeof buf, 0);
      if (n <= 0) return;
      request.append(buf, static_cast<size_t>(n));
    }
    // For "GET /a HTTP/1.0" the spaces are at 3 and 6, so the path is the 2 characters from 4,
    // "/a". A query string stays part of it.
    const auto first = request.find(' ');
    const auto second = request.find(' ', first + 1);
    const std::string path = request.substr(first + 1, second - first - 1);
    Reply reply;
    {
      // Counted before any delay, and for unknown paths too. The reply is copied so that the wait
      // and the sending run without the lock.
      std::lock_guard lock(mutex_);
      ++counts_[path];
      auto it = replies_.find(path);
      if (it == replies_.end()) reply = Reply{404, "not found", "text/plain", 0};
      else reply = it->second;
    }
    // Sleeps in 10 ms slices so that the destructor can cut a long delay short; 25 ms rounds up to
    // three slices.
    for (int waited = 0; waited < reply.delayMillis && !stop_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string head = "HTTP/1.0 " + std::to_string(reply.status) + " X\r\nContent-Type: " + reply.contentType +
                             "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    Send(client, head);
    Send(client, reply.body);
  }
  static void Send(int client, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE that
      // would end the test program.
      const ssize_t n = send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> counts_;
};

}  // namespace hw::test
