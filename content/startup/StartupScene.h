#pragma once
// The start-up scene "MainLoad": the game's title over a painted backdrop and
// the loading screen (ConnectToServer) with its loading notice and its
// no-network panel (retry, or play offline). It then goes on to "MenuScene".
//
//   Main Camera
//   StartCanvas                         full-screen canvas: the panels of ScenePanels("MainLoad") go in here
//   ├ Backdrop, Title, Subtitle
//   └ LoadingObjects                    ConnectToServer; shown: the check starts
//     ├ LoadingNotice (off)             "Загрузка..." with its bar
//     └ NoInternetPanelRim (off)        └ NoInternetPanel: message, RetryButton, OfflineButton, its sound
//   BlackCanvas └ Black (off)           the fade before the menu
//
// With no panels the check starts with the scene. A panel that plays an intro
// first hides "LoadingObjects" while it builds, shows it when the intro ends
// and calls ConnectToServer::Loading(); only one check runs either way.
namespace hw {

class World;

inline constexpr const char* kMainLoadSceneName = "MainLoad";
inline constexpr const char* kStartCanvasName = "StartCanvas";
inline constexpr const char* kLoadingObjectsName = "LoadingObjects";
inline constexpr const char* kNoInternetPanelName = "NoInternetPanel";
inline constexpr const char* kRetryButtonName = "RetryButton";
inline constexpr const char* kOfflineButtonName = "OfflineButton";

/// Registers "MainLoad".
void RegisterMainLoadScene(World& world);

}  // namespace hw
