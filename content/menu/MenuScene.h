#pragma once
// The menu "MenuScene", where the game returns after every match: the title,
// local play (a ButtonTransit for each map of this build, through
// "LoadingScene"), the room-by-name screen (MultiMainScript, opened from its
// button), and the panel area on the right where the parts of the game that
// live in the menu put their panels through ScenePanels("MenuScene"):
// region and player counts, matchmaking, wallet, profile, notices, shop.
//
//   Main Camera
//   MenuCanvas                        full-screen canvas handed to ScenePanels::BuildInto; LeaveButton
//   ├ Backdrop, Title
//   ├ LocalPlay                       "Одиночная игра": PlayGarden, PlayVorgashEstate, ... (ButtonTransit each)
//   ├ RoomByNameButton, QuitButton    "Выход" opens QuitPanel
//   ├ PanelArea                       an empty 720x860 area, right half: panels lay themselves out inside it
//   ├ RoomByNameRim (off)             └ RoomByName: MultiMainScript, CreateInput, CreateButton, JoinInput, JoinButton, BackButton
//   └ QuitPanelRim (off)              └ QuitPanel (opened and closed by the canvas's LeaveButton): "Выйти из игры?", QuitConfirmButton, QuitCancelButton
//   BlackCanvas └ Black (off)         the fade behind ButtonTransit
namespace hw {

class World;

inline constexpr const char* kMenuCanvasName = "MenuCanvas";
inline constexpr const char* kMenuPanelAreaName = "PanelArea";
inline constexpr const char* kLocalPlayName = "LocalPlay";
inline constexpr const char* kRoomByNameName = "RoomByName";
inline constexpr const char* kQuitPanelName = "QuitPanel";
inline constexpr const char* kQuitConfirmName = "QuitConfirmButton";
inline constexpr const char* kQuitCancelName = "QuitCancelButton";
/// The local play button of a map is "Play" + its scene name.
inline constexpr const char* kPlayButtonPrefix = "Play";

/// Registers "MenuScene" (replacing a bare one).
void RegisterMenuScene(World& world);

}  // namespace hw
