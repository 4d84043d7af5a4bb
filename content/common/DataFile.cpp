/*
 * Reads data files and checks their fields one at a time. ReadDataFile gives the raw text, the
 * caller parses it, and DataSectionReader copies values out of one JSON object. Each typed reader
 * follows the same path: Field finds the value, a missing key returns silently, a bad one goes to
 * Bad, and the output is written only after the checks pass.
 */
#include "content/common/DataFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

#ifndef HW_CONTENT_DIR
// The fallback is a relative path, so it resolves against the working directory of the process.
#define HW_CONTENT_DIR "content"
#endif

namespace hw {

namespace {

using Json = nlohmann::json;

// std::to_string writes six decimals, so 8 becomes "8.000000", then "8.", then "8". The zeros of
// 400 survive because trimming stops at the point.
std::string Shown(float v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The limits 8 to 400 read "a number from 8 to 400", while kPositive, whose lower limit is 1e-6,
// reads "a number > 0" instead of showing that tiny bound.
std::string Describe(ValueRange r) {
  if (r.hi < kNoUpperLimit) return "a number from " + Shown(r.lo) + " to " + Shown(r.hi);
  return r.lo > 0.0f && r.lo < 1e-3f ? "a number > 0" : "a number >= " + Shown(r.lo);
}

bool FiniteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

}  // namespace

bool ParseColour(const Json& v, Color& out) {
  if (!v.is_array() || v.size() != 3) return false;
  float c[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number() || !(v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0)) return false;
    c[i] = v[i].get<float>();
  }
  // Assigned only once all three channels pass, so [0.2, 0.5, 1.2] leaves `out` untouched.
  out = Color(c[0], c[1], c[2]);
  return true;
}

// The pointer leads into the caller's JSON, which must outlive its use. The key is checked first
// because the const operator[] may not be given a missing one.
const Json* DataSectionReader::Field(const char* key) const {
  return j_.is_object() && j_.contains(key) ? &j_[key] : nullptr;
}

// Only logs. The promise in the message holds because callers report before they write their
// output.
void DataSectionReader::Bad(const std::string& key, const std::string& expected) {
  log_.Error(where_ + ": \"" + key + "\" must be " + expected + "; the built-in value stays");
}

void DataSectionReader::Number(const char* key, float& out, const std::function<bool(float)>& valid, const char* limits) {
  const Json* v = Field(key);
  if (!v) return;
  if (!FiniteNumber(*v) || !valid(v->get<float>())) return Bad(key, limits);
  out = v->get<float>();
}

void DataSectionReader::Number(const char* key, float& out, ValueRange range) {
  const Json* v = Field(key);
  if (!v) return;
  // The limits hold for the float that is kept, not for the text's double.
  if (!FiniteNumber(*v) || v->get<float>() < range.lo || v->get<float>() > range.hi) return Bad(key, Describe(range));
  out = v->get<float>();
}

void DataSectionReader::Count(const char* key, int& out, int lo, int hi) {
  const Json* v = Field(key);
  if (!v) return;
  // Compared as long long before narrowing, so 5000000000 is refused rather than wrapped into an
  // int. 3.0 is refused too, being stored as a float.
  if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi) {
    return Bad(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  out = v->get<int>();
}

void DataSectionReader::Flag(const char* key, bool& out) {
  const Json* v = Field(key);
  if (!v) return;
  if (!v->is_boolean()) return Bad(key, "true or false");
  out = v->get<bool>();
}

void DataSectionReader::Point(const char* key, Vector3& out) {
  const Json* v = Field(key);
  if (!v) return;
  bool ok = v->is_array() && v->size() == 3;
  float c[3] = {};
  for (size_t i = 0; ok && i < 3; ++i) {
    ok = FiniteNumber((*v)[i]);
    if (ok) c[i] = (*v)[i].get<float>();
  }
  if (!ok) return Bad(key, "[x, y, z]");
  out = {c[0], c[1], c[2]};
}

void DataSectionReader::Colour(const char* key, Color& out) {
  const Json* v = Field(key);
  if (!v) return;
  if (!ParseColour(*v, out)) Bad(key, "[r, g, b] with each from 0 to 1");
}

void DataSectionReader::Text(const char* key, std::string& out, bool mayBeEmpty) {
  const Json* v = Field(key);
  if (!v) return;
  if (!v->is_string() || (!mayBeEmpty && v->get<std::string>().empty())) {
    return Bad(key, mayBeEmpty ? "a text" : "a text that is not empty");
  }
  out = v->get<std::string>();
}

std::optional<std::string> ReadDataFile(const std::string& path, const std::string& what, const std::string& fallback,
                                        Log& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log.Error(path + ": cannot read the " + what + " data file; " + fallback);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // An empty file gives an empty string, not nullopt, so it is left to the caller's parsing to
  // reject it.
  return text.str();
}

std::string ContentDataPath(const std::string& relative) { return std::string(HW_CONTENT_DIR) + "/" + relative; }

}  // namespace hw
