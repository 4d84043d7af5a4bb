#include "render/PauseMenu.h"

#include <imgui.h>

namespace hw::render {

namespace {
constexpr float kMenuWidth = 220.0f;
constexpr float kMargin = 16.0f;
constexpr float kFontScale = 0.6f;

Vector2 LastItemCenter() {
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  return {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
}
}  // namespace

void PauseMenu::Open(Input& input) {
  if (open_) return;
  open_ = true;
  lockBefore_ = input.cursorLockState;
  visibleBefore_ = input.cursorVisible;
  input.cursorLockState = CursorLockMode::None;
  input.cursorVisible = true;
}

void PauseMenu::Resume(Input& input) {
  if (!open_) return;
  open_ = false;
  input.cursorLockState = lockBefore_;
  input.cursorVisible = visibleBefore_;
}

PauseMenu::Choice PauseMenu::Draw(bool offerLeave) {
  if (!open_) return Choice::None;
  Choice choice = Choice::None;
  // In a corner, clear of the crosshair and of markers over the map.
  ImGui::SetNextWindowPos({kMargin, kMargin}, ImGuiCond_Always);
  ImGui::SetNextWindowSize({kMenuWidth, 0.0f});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("Пауза", nullptr, flags)) {
    ImGui::SetWindowFontScale(kFontScale);
    const ImVec2 full{-1.0f, 0.0f};
    if (ImGui::Button("Resume", full)) choice = Choice::Resume;
    resumeAt_ = LastItemCenter();
    if (offerLeave) {
      if (ImGui::Button("В меню", full)) choice = Choice::Leave;
      leaveAt_ = LastItemCenter();
    }
    if (ImGui::Button("Quit", full)) choice = Choice::Quit;
    quitAt_ = LastItemCenter();
  }
  ImGui::End();
  return choice;
}

}  // namespace hw::render
