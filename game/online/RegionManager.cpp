#include "game/online/RegionManager.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/client/RelayRegions.h"
#include "net/protocol/GameApplications.h"

namespace hw {

namespace {

constexpr float kLineRefreshSeconds = 2.0f;
/// The profile's user name as the profile keeps it on this device.
constexpr const char* kProfileUserNameKey = "Local_Username";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

RelayClient& RegionManager::relay() const { return world().Local<RelayClient>(); }

const char* RegionManager::PingColor(int pingMs) {
  if (pingMs < 100) return "green";
  if (pingMs < 200) return "yellow";
  return "red";
}

std::string RegionManager::GetAppIdForRegion(const std::string& code) const {
  const std::string lower = LowerRegionCode(code);
  if (lower == "eu") return appIdEU;
  if (lower == "us") return appIdUS;
  if (lower == "ru") return appIdRU;
  return defaultAppId;
}

void RegionManager::Start() {
  const std::string code = world().prefs().GetString(REGION_PREF_KEY, "");
  ShowConnecting(code);
  PrepareAndConnect(code);
}

void RegionManager::ShowConnecting(const std::string& code) {
  SetLine(code.empty() ? "Подключение к лучшему региону..." : "Подключение к " + Upper(code) + "...");
}

void RegionManager::PrepareAndConnect(const std::string& code) {
  RelayClient& client = relay();
  client.settings.AppIdRealtime = GetAppIdForRegion(code);
  // The code picks the application id and the relay; no fixed region is asked of the relay.
  client.settings.FixedRegion = "";
  client.GameVersion = world().version().empty() ? net::kGameVersion : world().version();
  // A measurement for an earlier automatic choice must not pick the relay of this one.
  pinger_.Cancel();
  const auto* regions = world().TryLocal<RelayRegions>();
  if (code.empty() && regions && regions->Regions().size() > 1) {
    pinger_.Start(regions->Regions(), world().clock().RealtimeSeconds());
    return;  // Update connects once the pings are in.
  }
  ConnectWithRelayOf(code);
}

void RegionManager::ConnectWithRelayOf(const std::string& relayCode) {
  if (const auto* regions = world().TryLocal<RelayRegions>()) {
    const RelayRegions::Entry* relayOf = regions->For(relayCode);
    if (!relayOf && relayCode.empty() && regions->Regions().size() == 1) relayOf = regions->Regions().front();
    if (relayOf && relayOf->factory) relay().SetTransportFactory(relayOf->factory);
  }
  auto* backend = world().TryLocal<backend::BackendClient>();
  if (backend && backend->configured() && backend->CurrentUser()) {
    // The relay knows a signed-in player by the uid its token was minted for.
    Ref<Component> self(this);
    backend->GetRelayToken([self, this](const backend::RelayTokenResult& r) {
      if (!self) return;
      if (r.ok() && !r.token.empty()) {
        relay().AuthValues = AuthenticationValues{r.userId, r.token};
      } else {
        log().Warning("RegionManager: жетон ретранслятора не получен, входим гостем: " + r.message);
        ConnectAsGuest();
        return;
      }
      Connect();
    });
    return;
  }
  ConnectAsGuest();
}

void RegionManager::ConnectAsGuest() {
  // Without an account the relay hands out a guest id (kept for a rejoin); the
  // profile's name is only what others see, since many players share a name
  // (every new profile is "Player") and the relay tells players apart by id.
  relay().AuthValues = AuthenticationValues{"", ""};
  const std::string name = world().prefs().GetString(kProfileUserNameKey, "");
  if (!name.empty()) relay().SetNickName(name);
  Connect();
}

void RegionManager::Connect() {
  if (relay().OfflineMode()) return;
  relay().ConnectUsingSettings();
}

void RegionManager::Update() {
  if (pinger_.running() && pinger_.Poll(world().clock().RealtimeSeconds())) {
    const std::string best = pinger_.Best();
    int ping = -1;
    for (const auto& s : pinger_.samples()) {
      if (s.code == best) ping = s.pingMs;
    }
    if (!best.empty()) world().Local<MatchTrace>().Record("region", {{"code", best}, {"ping", ping}});
    ConnectWithRelayOf(best);
  }
  if (!relay().IsConnectedAndReady()) return;
  if (world().time().time > nextPingUpdate) {
    RefreshLine();
    nextPingUpdate = world().time().time + kLineRefreshSeconds;
  }
}

void RegionManager::ChangeRegion(const std::string& code) {
  // A connection still closing counts as connected: its end is what starts the new one.
  if (relay().NetworkClientState() == ClientState::Disconnected) {
    ConnectDirectly(code);
    return;
  }
  isReconnectingToNewRegion = true;
  targetRegion = code;
  SetLine("Отключение от текущего региона...");
  relay().Disconnect();
}

void RegionManager::ResetToAutoRegion() { ChangeRegion(""); }

void RegionManager::ConnectDirectly(const std::string& code) {
  world().prefs().SetString(REGION_PREF_KEY, code);
  world().prefs().Save();
  PrepareAndConnect(code);
  ShowConnecting(code);
}

void RegionManager::OnDisconnected(DisconnectCause cause) {
  log().Info(std::string("RegionManager: отключено от ретранслятора, причина: ") + ToString(cause));
  if (!isReconnectingToNewRegion) {
    RefreshLine();
    return;
  }
  isReconnectingToNewRegion = false;
  ConnectDirectly(targetRegion);
}

void RegionManager::OnConnectedToMaster() {
  if (relay().OfflineMode()) return;
  RefreshLine();
  log().Info("Подключено к кластеру: " + relay().CloudRegion());
  world().Local<MatchTrace>().Record("connected",
                                     {{"region", relay().CloudRegion()}, {"app", relay().settings.AppIdRealtime}});
}

void RegionManager::RefreshLine() {
  if (!regionInfoText) return;
  if (!relay().IsConnectedAndReady()) {
    SetLine("Нет соединения...");
    return;
  }
  const std::string region = relay().CloudRegion().empty() ? "???" : Upper(relay().CloudRegion());
  const int ping = relay().GetPing();
  SetLine("Регион: " + region + " | Пинг: <color=" + PingColor(ping) + ">" + std::to_string(ping) + "ms</color>");
}

void RegionManager::SetLine(const std::string& text) {
  if (regionInfoText) regionInfoText->SetText(text);
}

}  // namespace hw
