// libFuzzer target for the backend's request handling: any bytes as a request
// body, for every operation, from a signed-in user, must give a reply (never a
// crash, a hang or a 500 the input caused); and nothing the input does may
// reach another user's branch or clear the user's ban.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "backend/service/BackendService.h"

namespace {

using namespace hw::backend;

struct Target {
  std::unique_ptr<BackendService> service;
  std::string token;
  std::string uid;
  std::string otherUid;
};

Target& Setup() {
  static Target t = [] {
    Target s;
    ServiceSettings settings;
    settings.passwordCost = PasswordCost::Minimal;
    settings.longPollMillis = 0;
    auto store = OpenStore({":memory:", false, 1});
    if (!store) std::abort();
    s.service = std::make_unique<BackendService>(std::move(*store), settings);
    auto other = s.service->Handle({"auth/register", {{"email", "other@example.com"}, {"password", "secret1"}}, "", "x"});
    s.otherUid = other.body["uid"];
    s.service->Handle({"db/set", {{"path", "users/" + s.otherUid + "/coins"}, {"value", 7}}, other.body["token"], "x"});
    auto me = s.service->Handle({"auth/register", {{"email", "me@example.com"}, {"password", "secret1"}}, "", "x"});
    s.token = me.body["token"];
    s.uid = me.body["uid"];
    s.service->SetBanned("me@example.com", true);
    return s;
  }();
  return t;
}

const char* const kOps[] = {"db/get", "db/set", "db/setRaw", "db/update", "config/fetch", "push/poll",
                            "auth/user", "relay/token", "auth/signin", "db/unknown"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Target& t = Setup();
  const std::string op = kOps[data[0] % (sizeof kOps / sizeof kOps[0])];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // "$ME" lets the fuzzer aim at the user's own branch, where the deeper checks are.
  for (std::size_t at; (at = text.find("$ME")) != std::string::npos;) text.replace(at, 3, t.uid);
  auto body = DecodeRequestBody(text, t.service->settings().data);
  if (!body) return 0;
  const Reply reply = t.service->Handle({op, *body, t.token, "fuzz"});
  if (reply.status == 500) std::abort();
  auto other = t.service->ReadAsOperator("users/" + t.otherUid + "/coins");
  auto banned = t.service->ReadAsOperator("users/" + t.uid + "/mainPlayerSettings/isBanned");
  if (!other || other->value != 7 || !banned || banned->value != true) std::abort();
  return 0;
}
