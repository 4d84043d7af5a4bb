#pragma once
// The loading screen "LoadingScene" between the menu and a map (or back):
// the destination map's picture over the whole screen, its name, info line
// and mode, a tip (TIPScript) and a loading bar; TransitToScene then fades to
// black and loads the destination that ButtonTransit wrote into the World's
// LoadingSettings. The pictures are the maps' own (MapPicture), by the map's
// index in kMaps.
//
//   Main Camera
//   LoadingCanvas
//   ├ Backdrop (bgImage)
//   ├ MapTexts (tipObj)          MapNameText, MapInfoText, GameModeText, Tip (TIPScript: TipHeading, TipText)
//   └ LoadingNotice              "Загрузка..."
//   BlackCanvas └ Black (off)    the fade into the map
namespace hw {

class World;

inline constexpr const char* kLoadingCanvasName = "LoadingCanvas";
inline constexpr const char* kMapTextsName = "MapTexts";

/// Registers "LoadingScene" and puts the maps' pictures into the World's LoadingSettings.
void RegisterLoadingScene(World& world);

}  // namespace hw
