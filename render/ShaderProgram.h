#pragma once
#include <string>

#include "render/GlApi.h"

namespace hw::render {

/// A linked vertex + fragment program; deleted with the object.
class ShaderProgram {
 public:
  explicit ShaderProgram(GlApi& gl) : gl_(gl) {}
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  /// Compiles and links; false with the driver's message in `error`.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const { gl_.UseProgram(program_); }
  GLint Uniform(const char* name) const { return gl_.GetUniformLocation(program_, name); }
  GLuint id() const { return program_; }

 private:
  GLuint Compile(GLenum kind, const char* source, std::string& error);

  GlApi& gl_;
  GLuint program_ = 0;
};

}  // namespace hw::render
