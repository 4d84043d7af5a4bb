#include "engine/core/Log.h"

#include <cstdio>

namespace hw {

void Log::Write(LogLevel level, std::string text) {
  LogLine line{level, std::move(text), 0, 0.0};
  if (clock_) clock_(line.frame, line.time);
  if (echo_ && level >= echoLevel_) {
    static constexpr const char* kNames[] = {"info", "warning", "error"};
    std::fprintf(stderr, "%s[%s] %s\n", prefix_.c_str(), kNames[static_cast<int>(level)], line.text.c_str());
  }
  if (lines_.size() >= captureLimit_) lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(captureLimit_ / 2));
  lines_.push_back(std::move(line));
}

bool Log::Contains(std::string_view fragment) const {
  for (const auto& l : lines_) if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool Log::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& l : lines_) if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int Log::Count(std::string_view fragment) const {
  int n = 0;
  for (const auto& l : lines_) if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace hw
