#include "render/PauseMenu.h"

#include <imgui.h>

namespace hw::render {

namespace {
constexpr float kMenuWidth = 260.0f;
constexpr float kFontScale = 0.6f;
}  // namespace

void PauseMenu::Open(Input& input) {
  if (open_) return;
  open_ = true;
  lockBefore_ = input.cursorLockState;
  visibleBefore_ = input.cursorVisible;
  input.cursorLockState = CursorLockMode::None;
  input.cursorVisible = true;
  input.ReleaseAll();
}

void PauseMenu::Resume(Input& input) {
  if (!open_) return;
  open_ = false;
  input.cursorLockState = lockBefore_;
  input.cursorVisible = visibleBefore_;
}

PauseMenu::Choice PauseMenu::Draw(int width, int height) {
  if (!open_) return Choice::None;
  Choice choice = Choice::None;
  ImGui::SetNextWindowPos({static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f}, ImGuiCond_Always,
                          {0.5f, 0.5f});
  ImGui::SetNextWindowSize({kMenuWidth, 0.0f});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("Пауза", nullptr, flags)) {
    ImGui::SetWindowFontScale(kFontScale);
    const ImVec2 full{-1.0f, 0.0f};
    if (ImGui::Button("Resume", full)) choice = Choice::Resume;
    if (ImGui::Button("Quit", full)) choice = Choice::Quit;
  }
  ImGui::End();
  return choice;
}

}  // namespace hw::render
