#include "render/PauseMenu.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

namespace hw::render {

namespace {
constexpr float kMenuWidth = 220.0f;
constexpr float kMargin = 16.0f;
constexpr float kFontScale = 0.6f;
/// The share of the screen's height above the menu: the hero's heart line.
constexpr float kTopShare = 0.11f;

Vector2 LastItemCenter() {
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  return {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
}
}  // namespace

void PauseMenu::Open(Input& input) {
  if (open_) return;
  open_ = true;
  keyboardAt_ = Choice::None;
  keyboardStep_ = 0;
  keyboardPress_ = false;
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
  // In a corner, clear of the crosshair and of markers over the map, and
  // under the heart and the health number in that corner, which stay in sight.
  const float top = std::max(kMargin, ImGui::GetIO().DisplaySize.y * kTopShare);
  ImGui::SetNextWindowPos({kMargin, top}, ImGuiCond_Always);
  ImGui::SetNextWindowSize({kMenuWidth, 0.0f});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings;
  // The buttons shown, in order, and where the keyboard's highlight is among them.
  std::vector<Choice> shown{Choice::Resume};
  if (offerLeave) shown.push_back(Choice::Leave);
  shown.push_back(Choice::Quit);
  int at = static_cast<int>(std::find(shown.begin(), shown.end(), keyboardAt_) - shown.begin());
  const int n = static_cast<int>(shown.size());
  if (keyboardStep_ != 0) {
    at = at >= n ? (keyboardStep_ > 0 ? keyboardStep_ - 1 : n + keyboardStep_) : at + keyboardStep_;
    at = ((at % n) + n) % n;
    keyboardAt_ = shown[static_cast<size_t>(at)];
  }
  keyboardStep_ = 0;
  if (keyboardPress_ && at < n) choice = shown[static_cast<size_t>(at)];
  keyboardPress_ = false;
  if (ImGui::Begin("Пауза", nullptr, flags)) {
    ImGui::SetWindowFontScale(kFontScale);
    const ImVec2 full{-1.0f, 0.0f};
    auto button = [&](Choice which, const char* label, Vector2& center) {
      const bool lit = which == keyboardAt_;
      if (lit) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
      if (ImGui::Button(label, full)) choice = which;
      if (lit) ImGui::PopStyleColor();
      center = LastItemCenter();
    };
    button(Choice::Resume, "Resume", resumeAt_);
    if (offerLeave) button(Choice::Leave, "В меню", leaveAt_);
    button(Choice::Quit, "Quit", quitAt_);
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    menuRect_ = Rect(at.x, at.y, size.x, size.y);
  }
  ImGui::End();
  return choice;
}

}  // namespace hw::render
