#pragma once
// A named message sent to every component of an object that receives it, the
// engine's form of SendMessage. Animation events arrive this way: the clip names
// the function and carries one int, one float and one string; a receiver reads
// the one it needs.
#include <string>

namespace hw {

struct MessageArgument {
  int intParameter = 0;
  float floatParameter = 0.0f;
  std::string stringParameter;
};

}  // namespace hw
