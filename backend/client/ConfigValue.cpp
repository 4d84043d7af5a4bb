/*
 * Reads a configuration value's text as a number or a boolean; a number must run to the end of the
 * text, so "12abc" gives 0.
 */
#include <cmath>
#include <cstdlib>

#include "backend/client/BackendTypes.h"

namespace hw::backend {

// Text that is not a number reads as 0, like a missing value.
double ConfigValue::DoubleValue() const {
  if (text.empty()) return 0.0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(v) ? v : 0.0;
}

std::int64_t ConfigValue::LongValue() const {
  if (text.empty()) return 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // "1.5" stops at the dot and gives 0; a number past the range arrives clamped to the nearest
  // limit.
  return end == text.c_str() + text.size() ? static_cast<std::int64_t>(v) : 0;
}

bool ConfigValue::BooleanValue() const {
  return text == "true" || text == "1" || text == "yes" || text == "on" || text == "TRUE" || text == "True";
}

}  // namespace hw::backend
