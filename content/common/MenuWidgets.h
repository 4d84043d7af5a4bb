#pragma once
// The pieces the start-up, menu and loading screens are made of: a full-screen
// canvas, painted backdrops, buttons that the pointer and the keyboard work,
// panels, a black overlay for the fades, and the keyboard's focus frame.
// Everything is laid out on the 1920x1080 reference canvas.
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace hw {

class Button;
class GameObject;
class Image;
class InputField;
struct Sprite;
class Text;
class World;

/// The colours a painted backdrop is made of.
struct BackdropPalette {
  Color skyTop{0.30f, 0.55f, 0.85f};
  Color skyBottom{0.85f, 0.92f, 0.80f};
  Color farHills{0.35f, 0.55f, 0.35f};
  Color nearHills{0.22f, 0.45f, 0.20f};
  Color accent{0.95f, 0.80f, 0.30f};  ///< The sun and the flowers.
  float hilliness = 1.0f;             ///< How high the hills roll. [Limit: 0..2]
  Vector2 sun{0.72f, 0.74f};          ///< Where the sun stands, 0..1 of the picture from its lower left.
};

/// A screen-space overlay canvas scaled from the reference resolution, as a root object.
GameObject* FullScreenCanvas(World& world, const std::string& name, int sortingOrder);
/// A camera that clears to `background` and draws nothing else (the screens have no 3D scene).
/// The cursor is freed and shown: a match that ended may have held it.
GameObject* ScreenCamera(World& world, Color background);
/// A picture of sky, hills and flowers, made in code: `seed` moves the hills and flowers.
std::shared_ptr<const Sprite> PaintBackdrop(const std::string& name, const BackdropPalette& palette, unsigned seed);
/// A full-screen image of `sprite` under `canvas`.
Image* Backdrop(GameObject& canvas, const std::shared_ptr<const Sprite>& sprite);
/// A panel: a dark fill with a lighter rim behind it ("<name>Rim"). Show or hide the panel by its
/// rim: `Panel(...)->transform()->parent()`.
Image* Panel(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
             Color fill = Color(0.06f, 0.12f, 0.07f, 0.82f));
/// A button with a centred label; the pointer and (with KeyboardFocus) the keyboard press it.
Button* MenuButton(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                   const std::string& label, Color color = Color(0.30f, 0.62f, 0.24f));
/// A one-line text field with a placeholder.
InputField* MenuInput(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                      const std::string& placeholder);
/// The big title with its shadow.
Text* TitleText(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                const std::string& text, float fontSize);
/// A full-screen black overlay, hidden, that fades in over `seconds` when shown; its animator takes "Fade".
GameObject* BlackOverlay(World& world, float seconds);
/// Keyboard control of the screen's buttons and the frame that shows the selection.
void KeyboardFocus(GameObject& canvas);

}  // namespace hw
