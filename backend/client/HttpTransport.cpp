/*
 * Carries each operation as one blocking HTTP POST and turns whatever comes back into a Reply. The
 * constructor sets up a single client that later calls reuse. Call sorts outcomes three ways: no
 * HTTP response becomes an unreachable reply, a response without a JSON object becomes a Failure,
 * and anything else passes through with the server's status.
 */
#include "backend/client/HttpTransport.h"

#include <httplib.h>

namespace hw::backend {

Reply UnreachableReply(const std::string& why) {
  Reply reply = ErrorReply(Fail(BackendError::NetworkRequestFailed, why));
  // Replaces the status from ErrorReply, so a request that got no response can be told from one
  // the server refused.
  reply.status = kUnreachable;
  return reply;
}

bool IsBackendUrl(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::size_t n = std::char_traits<char>::length(scheme);
    if (url.size() > n && url.compare(0, n, scheme) == 0) return true;
  }
  return false;
}

HttpTransport::HttpTransport(HttpTransportOptions options) : options_(std::move(options)) {
  client_ = std::make_unique<httplib::Client>(options_.url);
  // The setters take seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
  client_->set_connection_timeout(options_.connectTimeoutMillis / 1000, (options_.connectTimeoutMillis % 1000) * 1000);
  client_->set_read_timeout(options_.readTimeoutMillis / 1000, (options_.readTimeoutMillis % 1000) * 1000);
  client_->set_write_timeout(10, 0);
  client_->set_keep_alive(true);
  client_->set_tcp_nodelay(true);  // a request is headers and body in two sends; see the server
  if (!options_.caCertificate.empty()) client_->set_ca_cert_path(options_.caCertificate.c_str());
  client_->enable_server_certificate_verification(true);
}

HttpTransport::~HttpTransport() = default;

Reply HttpTransport::Call(const Request& request) {
  httplib::Headers headers;
  if (!request.token.empty()) headers.emplace("Authorization", "Bearer " + request.token);
  auto result = client_->Post(("/v1/" + request.op).c_str(), headers, DumpJson(request.body), "application/json");
  if (!result) return UnreachableReply("cannot reach the backend: " + httplib::to_string(result.error()));
  auto body = ParseLimitedJson(result->body, 64u * 1024 * 1024, 512);
  if (!body || !body->is_object()) {
    return ErrorReply(Fail(BackendError::Failure, "the backend answered HTTP " + std::to_string(result->status) + " without JSON"));
  }
  return Reply{result->status, std::move(*body)};
}

void HttpTransport::Interrupt() { client_->stop(); }

}  // namespace hw::backend
