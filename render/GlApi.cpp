/*
 * Expands the shared function list into one lookup per entry; Load stops at the first null
 * pointer, leaving the entries after it unfilled.
 */
#include "render/GlApi.h"

namespace hw::render {

bool GlApi::Load(ProcLoader load, std::string& error) {
#define HW_GL_LOAD(type, name)                                   \
  name = reinterpret_cast<type>(load("gl" #name));               \
  if (!name) {                                                   \
    error = "OpenGL entry point gl" #name " is missing";         \
    return false;                                                \
  }
  HW_GL_FUNCTIONS(HW_GL_LOAD)
#undef HW_GL_LOAD
  return true;
}

}  // namespace hw::render
