/*
 * Puts the service behind an HTTP or HTTPS listener. The constructor picks the server kind, sets
 * limits and timeouts and registers the handlers; Bind must then succeed before Run, which blocks
 * until Stop. Each POST becomes a Request built from its path, bearer token, peer address and
 * body, and the service's Reply goes back as JSON with its status.
 */
#include "backend/server/HttpServer.h"

#include <httplib.h>

#include <chrono>

namespace hw::backend {
namespace {

std::string BearerToken(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  static constexpr std::string_view kPrefix = "Bearer ";
  // The prefix is matched case-sensitively. Any other header, or none, gives an empty token, and
  // the request still goes on to the service.
  if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  return header.substr(kPrefix.size());
}

void Send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(DumpJson(reply.body), "application/json");
}

}  // namespace

HttpServer::HttpServer(BackendService& service, HttpServerOptions options) : service_(service), options_(std::move(options)) {
  if (tls()) server_ = std::make_unique<httplib::SSLServer>(options_.tlsCertificate.c_str(), options_.tlsKey.c_str());
  else server_ = std::make_unique<httplib::Server>();
  const int threads = options_.threads;
  // The library owns the pool this returns. A kept-alive connection holds its thread while open,
  // so `threads` bounds how many connections are served at once.
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  const auto& limits = service_.settings().data;
  server_->set_payload_max_length(limits.maxBodyBytes);
  // Replies go out as headers and body in two sends; without this, Nagle's wait for the
  // peer's delayed ACK holds every reply on a kept-alive connection for ~40 ms.
  server_->set_tcp_nodelay(true);
  server_->set_read_timeout(10, 0);
  server_->set_write_timeout(10, 0);
  // Long polls wait up to their limit; the idle keep-alive of a connection only a little longer.
  server_->set_keep_alive_timeout(std::max(5, service_.settings().longPollMillis / 1000 + 5));
  Route();
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Route() {
  server_->Get("/v1/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"ok\":true}", "application/json");
  });
  // The capture is the operation without "/v1/", such as "db/set". A path of another shape matches
  // no route and ends in the error handler as a 404.
  server_->Post(R"(/v1/([a-zA-Z]+/[a-zA-Z]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto started = std::chrono::steady_clock::now();
    Request request;
    request.op = req.matches[1];
    request.token = BearerToken(req);
    request.address = req.remote_addr;
    // An absent body counts as {}, so an operation without arguments can be posted bare.
    auto body = DecodeRequestBody(req.body.empty() ? std::string_view("{}") : std::string_view(req.body), service_.settings().data);
    // The comma expression moves the body in before Handle runs; when decoding failed, the service
    // is not called.
    const Reply reply = body ? (request.body = std::move(*body), service_.Handle(request))
                             : ErrorReply(Fail(BackendError::InvalidValue, body.error()));
    Send(res, reply);
    if (options_.requestLog) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
      options_.requestLog("POST /v1/" + request.op + " " + std::to_string(reply.status) + " " + std::to_string(ms) + "ms");
    }
  });
  server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library also calls this for error replies a route has already filled in, and those must
    // keep their own code and message.
    if (!res.body.empty()) return;
    const BackendError code = res.status == 413 ? BackendError::TooLarge
                              : res.status == 404 ? BackendError::UnknownOperation
                                                  : BackendError::BadRequest;
    Reply reply = ErrorReply(Fail(code, "HTTP " + std::to_string(res.status)));
    res.set_content(DumpJson(reply.body), "application/json");
  });
}

int HttpServer::Bind(std::string& error) {
  // A TLS server whose certificate or key did not load is still constructed; the failure shows
  // here.
  if (!server_->is_valid()) {
    error = "cannot set up TLS with the certificate " + options_.tlsCertificate + " and key " + options_.tlsKey;
    return 0;
  }
  int port = options_.port;
  // Both ways of binding report failure as -1, so one check below covers them.
  if (port == 0) {
    port = server_->bind_to_any_port(options_.bindAddress.c_str());
  } else if (!server_->bind_to_port(options_.bindAddress.c_str(), port)) {
    port = -1;
  }
  if (port <= 0) {
    error = "cannot listen on " + options_.bindAddress + ":" + std::to_string(options_.port);
    return 0;
  }
  return port;
}

void HttpServer::Run() { server_->listen_after_bind(); }

// The destructor calls this again after an explicit Stop, so stopping twice must stay harmless.
void HttpServer::Stop() {
  service_.Stop();
  if (server_) server_->stop();
}

bool HttpServer::isRunning() const { return server_ && server_->is_running(); }

}  // namespace hw::backend
