#pragma once
// An RGBA8 picture, top row first: a captured frame, or a PNG read back.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace hw::render {

class Picture {
 public:
  Picture() = default;
  Picture(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  /// (x, y) with y counted from the top row. Outside the picture: transparent black.
  Color32 At(int x, int y) const;
  void Set(int x, int y, Color32 c);
  std::vector<std::uint8_t>& bytes() { return pixels_; }
  const std::vector<std::uint8_t>& bytes() const { return pixels_; }

  /// Writes a PNG; false with the reason in `error`.
  bool SavePng(const std::string& path, std::string& error) const;
  /// Reads a PNG (or any format stb reads) as RGBA; false with the reason in `error`.
  static bool LoadPng(const std::string& path, Picture& out, std::string& error);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace hw::render
