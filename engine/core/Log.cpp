#include "engine/core/Log.h"

#include <cstdio>

namespace hw {
namespace {

// Text from outside (names, ids, messages) reaches the log as it came: a line
// break in it would forge a line of its own and an ESC would drive the
// operator's terminal. Control characters (C0, DEL and the C1 range) are
// written as escapes instead; everything else, UTF-8 included, stays.
std::string EscapeControls(std::string text) {
  auto isControl = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return 1;
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0 &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      return 2;
    }
    return 0;
  };
  std::size_t i = 0;
  while (i < text.size() && isControl(i) == 0) ++i;
  if (i == text.size()) return text;
  std::string out = text.substr(0, i);
  for (; i < text.size(); ++i) {
    const int width = isControl(i);
    const auto c = static_cast<unsigned char>(text[i]);
    if (width == 0) {
      out.push_back(text[i]);
      continue;
    }
    char buf[8];
    const unsigned code = width == 2 ? static_cast<unsigned char>(text[++i]) : c;
    if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else {
      std::snprintf(buf, sizeof buf, width == 2 ? "\\u%04x" : "\\x%02x", code);
      out += buf;
    }
  }
  return out;
}

}  // namespace

void Log::Write(LogLevel level, std::string text) {
  LogLine line{level, EscapeControls(std::move(text)), 0, 0.0};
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
