/*
 * Builds the menu's profile editor and notice panel, and paints the built-in avatars pixel by
 * pixel. The two builders create widgets and hand them to PlayerProfileUI or NotificationManager;
 * they attach no click handlers themselves. PanelButton and PanelField give both panels the same
 * look, and RegisterProfilePanels hooks the builders to the menu scene. The avatar list decides
 * how many avatar buttons the editor has and which picture each one shows.
 */
#include "content/profile/ProfilePanels.h"

#include <cmath>

#include "content/common/InterfaceParts.h"
#include "content/common/ScenePanels.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/NotificationManager.h"
#include "game/accounts/PlayerProfileUI.h"

namespace hw {

namespace {

// Faces are laid out in units relative to this size, so changing it alters the sharpness and not
// the proportions.
constexpr int kAvatarPixels = 64;
constexpr int kNameLimit = 24;
constexpr int kAddressLimit = 512;
const Color kPanelFill(0.06f, 0.12f, 0.07f, 0.85f);
const Color kButtonFill(0.30f, 0.62f, 0.24f);
const Color kFieldFill(0.95f, 0.97f, 0.92f);
const Color kLockedFieldFill(0.64f, 0.67f, 0.61f);
const Color kPlaceholderInk(0.27f, 0.31f, 0.26f);

// A plant face on a coloured disc: leaf colour, eye spacing and mouth width make each avatar its own.
struct AvatarLook {
  Color background;
  Color face;
  // Distance of each eye from the middle, where 1 is half the picture's width: 0.28 puts the eyes
  // at -0.28 and 0.28.
  float eyeSpread;
  // Half the mouth's width in the same units, so 0.30 draws it from -0.30 to 0.30.
  float mouth;
};

// Each pixel starts as background and is overwritten by face, eye and mouth in that order, so the
// later tests lie on top.
std::shared_ptr<const Sprite> PaintAvatar(int index, const AvatarLook& look) {
  auto texture = std::make_shared<Texture2D>();
  texture->name = "Avatar" + std::to_string(index);
  texture->width = texture->height = kAvatarPixels;
  texture->rgba.resize(kAvatarPixels * kAvatarPixels * 4);
  // For 64 pixels this is 31.5, between the two middle columns. dx then runs from exactly -1 at x
  // = 0 to 1 at x = 63, which keeps the face symmetric.
  const float c = (kAvatarPixels - 1) / 2.0f;
  for (int y = 0; y < kAvatarPixels; ++y) {
    for (int x = 0; x < kAvatarPixels; ++x) {
      const float dx = (x - c) / c, dy = (y - c) / c;
      Color pixel = look.background;
      // A squared radius: 0.62 is a disc of about 0.79, or nearly 25 pixels, leaving a rim of
      // background.
      if (dx * dx + dy * dy < 0.62f) pixel = look.face;
      // Taking the absolute value folds the left half onto the right, so one circle test draws
      // both eyes. They sit at negative dy and the mouth at positive dy, which takes row 0 as the
      // top of the picture.
      const float ex = std::fabs(dx) - look.eyeSpread, ey = dy + 0.22f;
      if (ex * ex + ey * ey < 0.012f) pixel = Color(0.08f, 0.08f, 0.08f);
      // A bar centred on dy = 0.3; at 64 pixels it covers three rows, 40 to 42.
      if (std::fabs(dy - 0.3f) < 0.05f && std::fabs(dx) < look.mouth) pixel = Color(0.45f, 0.1f, 0.1f);
      // Rows follow one another at four bytes a pixel: x = 1, y = 2 starts at byte (2 * 64 + 1) *
      // 4 = 516.
      std::uint8_t* p = &texture->rgba[static_cast<size_t>((y * kAvatarPixels + x) * 4)];
      // Fractions are cut off, not rounded: 0.55 gives 140.25 and is stored as 140. Channels must
      // stay within 0 to 1 to fit a byte.
      p[0] = static_cast<std::uint8_t>(pixel.r * 255.0f);
      p[1] = static_cast<std::uint8_t>(pixel.g * 255.0f);
      p[2] = static_cast<std::uint8_t>(pixel.b * 255.0f);
      p[3] = 255;
    }
  }
  return Sprite::Create(texture, Rect(0.0f, 0.0f, kAvatarPixels, kAvatarPixels));
}

// An empty label creates no text object, which the avatar buttons use to show only a picture. The
// text size follows the height: 64 gives 28.8.
Button* PanelButton(GameObject& parent, const std::string& name, Vector2 position, Vector2 size, const std::string& label) {
  Image* face = UiImage(parent, name, {0.5f, 0.5f}, position, size, kButtonFill);
  auto* button = face->gameObject()->AddComponent<Button>();
  button->targetGraphic = face;
  if (!label.empty()) UiLabel(*face->gameObject(), name + "Label", {0.5f, 0.5f}, {}, size, label, size.y * 0.45f);
  return button;
}

InputField* PanelField(GameObject& parent, const std::string& name, Vector2 position, Vector2 size,
                       const std::string& hint, int limit) {
  // A locked field is drawn half transparent (the disabled tint); on this solid
  // backing it stays a light grey that its placeholder reads on, instead of
  // the dark panel showing through as a grey as dark as the hint.
  Image* backing = UiImage(parent, name + "Backing", {0.5f, 0.5f}, position, size, kLockedFieldFill);
  // The backing is only there to be seen; the pointer is for the field's own image.
  backing->raycastTarget = false;
  Image* back = UiImage(*backing->gameObject(), name, {0.5f, 0.5f}, {}, size, kFieldFill);
  auto* field = back->gameObject()->AddComponent<InputField>();
  field->targetGraphic = back;
  field->SetCharacterLimit(limit);
  // 20 units narrower than the field and centred, which leaves a margin of 10 on either side. The
  // placeholder uses the same width so that the hint and the typed text start at the same place.
  Text* text = UiLabel(*back->gameObject(), name + "Text", {0.5f, 0.5f}, {}, {size.x - 20.0f, size.y}, "", size.y * 0.45f);
  text->alignment = TextAlignment::Left;
  text->color = Color(0.1f, 0.15f, 0.1f);
  // Markup typed by a player is shown as the characters typed, not applied as formatting.
  text->richText = false;
  text->enableWordWrapping = false;
  Text* placeholder = UiLabel(*back->gameObject(), name + "Placeholder", {0.5f, 0.5f}, {}, {size.x - 20.0f, size.y}, hint,
                              size.y * 0.4f);
  placeholder->alignment = TextAlignment::Left;
  placeholder->color = kPlaceholderInk;
  field->textComponent = text;
  field->placeholder = placeholder;
  return field;
}

}  // namespace

// An avatar's index is its position in this table, and profiles refer to it by that index. Add new
// looks at the end; reordering or removing one changes the picture of players who chose a later
// one. Every call paints a new set.
std::vector<std::shared_ptr<const Sprite>> BuiltInAvatars() {
  const AvatarLook looks[] = {
      {Color(0.55f, 0.78f, 0.95f), Color(0.36f, 0.72f, 0.25f), 0.28f, 0.30f},
      {Color(0.98f, 0.85f, 0.45f), Color(0.85f, 0.35f, 0.20f), 0.22f, 0.20f},
      {Color(0.80f, 0.65f, 0.90f), Color(0.55f, 0.80f, 0.30f), 0.34f, 0.38f},
      {Color(0.70f, 0.90f, 0.70f), Color(0.95f, 0.75f, 0.20f), 0.25f, 0.15f},
      {Color(0.95f, 0.70f, 0.70f), Color(0.40f, 0.55f, 0.85f), 0.30f, 0.26f},
  };
  std::vector<std::shared_ptr<const Sprite>> avatars;
  for (int i = 0; i < static_cast<int>(std::size(looks)); ++i) avatars.push_back(PaintAvatar(i, looks[i]));
  return avatars;
}

void BuildProfileEditor(World& world, GameObject& canvas) {
  World::ConstructionScope scope(world);
  // The menu's right side, between the wallet line at the top and the online group at the bottom.
  const Vector2 size{500.0f, 540.0f};
  Image* panel = UiImage(canvas, "ProfilePanel", {1.0f, 1.0f}, {-290.0f, -370.0f}, size, kPanelFill);
  GameObject& p = *panel->gameObject();
  auto* ui = p.AddComponent<PlayerProfileUI>();
  // Filled before the widgets, because the button row below takes both its length and its pictures
  // from this list.
  ui->availableAvatars = BuiltInAvatars();

  Image* avatar = UiImage(p, "CurrentAvatar", {0.5f, 0.5f}, {-170.0f, 200.0f}, {128.0f, 128.0f}, Color::white());
  avatar->preserveAspect = true;
  ui->currentAvatarDisplay = avatar;
  ui->playerNameDisplay = UiLabel(p, "PlayerName", {0.5f, 0.5f}, {70.0f, 225.0f}, {340.0f, 50.0f}, "", 34.0f);
  ui->customIdDisplay = UiLabel(p, "CustomId", {0.5f, 0.5f}, {70.0f, 175.0f}, {340.0f, 36.0f}, "", 20.0f);
  ui->usernameInputField = PanelField(p, "UsernameInput", {0.0f, 90.0f}, {460.0f, 56.0f}, "Имя игрока", kNameLimit);
  const float step = 88.0f;
  // Centres the row for any number of avatars. Five give -88 * 4 / 2 = -176, so the buttons stand
  // at -176, -88, 0, 88 and 176, with gaps of 12 between their 76-unit faces.
  const float left = -step * (static_cast<float>(ui->availableAvatars.size()) - 1.0f) / 2.0f;
  for (size_t i = 0; i < ui->availableAvatars.size(); ++i) {
    Button* b = PanelButton(p, "AvatarButton" + std::to_string(i), {left + step * static_cast<float>(i), 5.0f}, {76.0f, 76.0f}, "");
    b->GetComponent<Image>()->sprite = ui->availableAvatars[i];
    // PanelButton tints its face green; white lets the picture keep its own colours.
    b->GetComponent<Image>()->color = Color::white();
    // Appended in avatar order, so avatarButtons[i] belongs to availableAvatars[i].
    ui->avatarButtons.push_back(b);
  }
  ui->avatarUrlInputField =
      PanelField(p, "AvatarUrlInput", {0.0f, -80.0f}, {460.0f, 56.0f}, "Ссылка на картинку (до 256x256)", kAddressLimit);
  ui->saveButton = PanelButton(p, "SaveButton", {0.0f, -160.0f}, {260.0f, 64.0f}, "Сохранить");
  Text* status = UiLabel(p, "StatusText", {0.5f, 0.5f}, {0.0f, -235.0f}, {480.0f, 60.0f}, "", 22.0f);
  ui->statusText = status;
}

void BuildNoticePanel(World& world, GameObject& canvas) {
  World::ConstructionScope scope(world);
  // The manager sits on this empty holder and not on the panel, so switching the panel off does
  // not switch the manager off with it.
  GameObject* holder = UiRect(canvas, "Notifications", {0.5f, 0.5f}, {}, {0.0f, 0.0f})->gameObject();
  auto* manager = holder->AddComponent<NotificationManager>();
  Image* panel = UiImage(*holder, "NotificationPanel", {0.5f, 0.5f}, {}, {760.0f, 460.0f}, kPanelFill);
  GameObject& p = *panel->gameObject();
  manager->notificationPanel = &p;
  manager->titleText = UiLabel(p, "Title", {0.5f, 0.5f}, {0.0f, 170.0f}, {700.0f, 60.0f}, "", 38.0f);
  Text* message = UiLabel(p, "Message", {0.5f, 0.5f}, {0.0f, 20.0f}, {700.0f, 220.0f}, "", 26.0f);
  message->enableWordWrapping = true;
  manager->messageText = message;
  manager->linkButton = PanelButton(p, "LinkButton", {-150.0f, -170.0f}, {260.0f, 64.0f}, "Подробнее");
  manager->closeButton = PanelButton(p, "CloseButton", {150.0f, -170.0f}, {260.0f, 64.0f}, "Close");
}

void RegisterProfilePanels(World& world) {
  ScenePanels& panels = world.Local<ScenePanels>();
  panels.Add("MenuScene", BuildProfileEditor);
  panels.Add("MenuScene", BuildNoticePanel);
}

}  // namespace hw
