#pragma once
// Connects the World's relay client in the region the player chose (kept in
// the preference "SelectedRegion"; empty means the best region) and shows the
// region and ping line. The region code selects the relay application id and,
// through the client's config, the relay's address; with no code the relay of
// every configured region is pinged first and the closest one is used.
//
// Who connects: with a backend that mints relay tokens, its uid and token;
// otherwise a guest id the relay assigns, under the profile's name as nickname.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "net/client/RegionPinger.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Text;
class RelayClient;

class RegionManager : public Component, public RelayCallbacks {
 public:
  static constexpr const char* REGION_PREF_KEY = "SelectedRegion";

  Ref<Text> regionInfoText;
  std::string appIdEU = "hedgewatch-eu";
  std::string appIdUS = "hedgewatch-us";
  std::string appIdRU = "hedgewatch-ru";
  std::string defaultAppId = "hedgewatch";
  float nextPingUpdate = 0.0f;
  bool isReconnectingToNewRegion = false;
  std::string targetRegion;

  void Start() override;
  void Update() override;

  void ChangeRegion(const std::string& code);
  void ResetToAutoRegion();
  std::string GetAppIdForRegion(const std::string& code) const;

  void OnConnectedToMaster() override;
  void OnDisconnected(DisconnectCause cause) override;

  /// The line's colour name for a ping in milliseconds.
  static const char* PingColor(int pingMs);
  /// Waiting for the relays' pings before connecting to the best one.
  bool measuringRegions() const { return pinger_.running(); }

 private:
  RelayClient& relay() const;
  void ConnectDirectly(const std::string& code);
  /// Sets the app id, the relay and who connects for `code`, then connects.
  void PrepareAndConnect(const std::string& code);
  void ConnectWithRelayOf(const std::string& relayCode);
  void Connect();
  void ConnectAsGuest();
  void ShowConnecting(const std::string& code);
  void RefreshLine();
  void SetLine(const std::string& text);

  RegionPinger pinger_;
};

}  // namespace hw
