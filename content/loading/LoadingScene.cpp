/*
 * Builds the loading screen's objects and hands TransitToScene and TIPScript the widgets they work
 * on. RegisterLoadingScene fills the World's LoadingSettings with one picture per map, then
 * registers BuildLoading as the scene's builder. BuildLoading reads the destination from those
 * same settings, so it has to be written there before the scene is built.
 */
#include "content/loading/LoadingScene.h"

#include <string>
#include <vector>

#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/maps/MapCatalog.h"
#include "content/maps/MapPicture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/online/ButtonTransit.h"
#include "game/online/LoadingSettings.h"
#include "game/online/TIPScript.h"
#include "game/online/TransitToScene.h"

namespace hw {

namespace {

// Each picture is painted pixel by pixel in code, 480 x 270 = 129,600 pixels a map, so doubling
// both sides makes registration paint four times as many.
constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 270;

/// Tips for a plain loading screen (the way back to the menu): the first two
/// about zombies and the next two about plants, as the heading expects.
const std::vector<std::string> kGeneralTips = {
    "Зомби идут к ближайшей цели: к саду, растению в горшке, герою или стене.",
    "Бронированного зомби сначала лишите ведра или конуса: без брони он падает быстрее.",
    "Каждая посадка стоит одно семечко; семена пополняются наборами в магазине.",
    "Растения в горшках стреляют сами: ставьте их на пути зомби к саду.",
    "После последней волны открывается зона эвакуации: первый герой в ней завершает матч.",
};

// Keeps the tips in their stored order, because the heading goes by a tip's index. "Garden" gives
// that map's own five; a name that is not in kMaps gives kGeneralTips.
std::vector<std::string> TipsFor(const std::string& scene) {
  const MapInfo* map = FindMap(scene);
  if (!map) return kGeneralTips;
  return std::vector<std::string>(map->tips.begin(), map->tips.end());
}

// Hangs the line from the middle of the parent's top edge, so a more negative `y` puts it lower.
// The text starts empty.
Text* Line(GameObject& parent, const char* name, float y, float height, float fontSize, Color color) {
  Text* t = UiLabel(parent, name, {0.5f, 1.0f}, {0.0f, y}, {1100.0f, height}, "", fontSize);
  t->color = color;
  t->alignment = TextAlignment::Left;
  return t;
}

void BuildLoading(World& w) {
  LoadingSettings& settings = w.Local<LoadingSettings>();
  ScreenCamera(w, Color(0.04f, 0.06f, 0.04f));
  GameObject* canvas = FullScreenCanvas(w, kLoadingCanvasName, 0);
  // The plain screen's own picture, kept when the settings name none.
  Image* background = Backdrop(*canvas, PaintBackdrop("LoadingBackdrop", BackdropPalette{}, 11));

  auto* transit = canvas->AddComponent<TransitToScene>();
  transit->bgImage = background;

  // Bottom left, over a dark band so the texts read on any picture.
  Image* band = UiImage(*canvas, kMapTextsName, {0.0f, 0.0f}, {660.0f, 210.0f}, {1240.0f, 380.0f}, Color(0, 0, 0, 0.55f));
  band->raycastTarget = false;
  GameObject* texts = band->gameObject();
  transit->tipObj = texts;
  transit->gameModeText = Line(*texts, "GameModeText", -40.0f, 40.0f, 28.0f, Color(0.95f, 0.82f, 0.35f));
  transit->mapNameText = Line(*texts, "MapNameText", -95.0f, 70.0f, 62.0f, Color::white());
  transit->mapNameText->fontStyle = FontStyle::Bold;
  transit->mapInfoText = Line(*texts, "MapInfoText", -160.0f, 44.0f, 30.0f, Color(0.88f, 0.92f, 0.85f));
  RectTransform* tip = UiRect(*texts, "Tip", {0.5f, 1.0f}, {0.0f, -275.0f}, {1100.0f, 150.0f});
  auto* tips = tip->gameObject()->AddComponent<TIPScript>();
  tips->nameTipInfoText = Line(*tip->gameObject(), "TipHeading", -20.0f, 40.0f, 30.0f, Color(0.6f, 0.9f, 0.5f));
  tips->nameTipInfoText->SetText("Совет");
  tips->nameTipInfoText->fontStyle = FontStyle::Bold;
  tips->tipInfoText = Line(*tip->gameObject(), "TipText", -85.0f, 90.0f, 28.0f, Color(0.92f, 0.95f, 0.9f));
  // Chosen once, while the scene is built: a later change of loadSceneName does not reach these
  // tips.
  tips->tipInfoStrings = TipsFor(settings.loadSceneName);

  RectTransform* notice = UiRect(*canvas, "LoadingNotice", {1.0f, 0.0f}, {-240.0f, 80.0f}, {380.0f, 60.0f});
  UiLabel(*notice->gameObject(), "LoadingText", {0.5f, 0.5f}, {}, {380.0f, 60.0f}, "Загрузка...", 36.0f)->fontStyle =
      FontStyle::Bold;

  // The overlay gets TransitToScene's own fade time, so both follow the one constant when it
  // changes.
  GameObject* black = BlackOverlay(w, TransitToScene::kFadeSeconds);
  transit->black = black;
  transit->animatorBlack = black->GetComponent<Animator>();
}

}  // namespace

void RegisterLoadingScene(World& world) {
  LoadingSettings& settings = world.Local<LoadingSettings>();
  // Registering again in the same World finds the pictures already there and neither paints nor
  // appends them twice.
  if (settings.mapSpritesBG.empty()) {
    // Pushed in kMaps order because MapInfo::sceneIndex counts into this list: BulwixHills has
    // index 2 and needs the third picture.
    for (const MapInfo& map : kMaps) settings.mapSpritesBG.push_back(MapPicture(map, kPictureWidth, kPictureHeight));
  }
  world.RegisterScene(kLoadingSceneName, BuildLoading);
}

}  // namespace hw
