#pragma once
// The base of every control the pointer works: whether it takes input
// (its own flag and the canvas groups above it), and whether the pointer is
// over it, held down on it, or has selected it.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace hw {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  bool interactable = true;
  Graphic* targetGraphic = nullptr;  ///< The graphic that shows the state, for the window.

  /// Its own flag and every canvas group above it allow input.
  bool IsInteractable() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  /// Held down with the pointer still over it, and able to take input.
  bool isPressed() const;
  bool hasSelection() const { return selected_; }
  SelectionState currentSelectionState() const;
  /// Makes this the EventSystem's selected object.
  void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Awake() override;
  void OnDisable() override;

 private:
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool selected_ = false;
};

}  // namespace hw
