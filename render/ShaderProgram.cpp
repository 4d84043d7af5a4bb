/*
 * Compiles a vertex and a fragment shader and links them into one GL program. The GL context must
 * be current both for building and when the object is destroyed.
 */
#include "render/ShaderProgram.h"

#include <vector>

namespace hw::render {

ShaderProgram::~ShaderProgram() {
  if (program_) gl_.DeleteProgram(program_);
}

GLuint ShaderProgram::Compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = gl_.CreateShader(kind);
  gl_.ShaderSource(shader, 1, &source, nullptr);
  gl_.CompileShader(shader);
  GLint ok = 0;
  gl_.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  gl_.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The buffer has at least one zeroed character, so an empty log still reads as a terminated
  // string.
  std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
  gl_.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + text.data();
  gl_.DeleteShader(shader);
  return 0;
}

bool ShaderProgram::Build(const char* vertexSource, const char* fragmentSource, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    // The vertex shader is not attached to a program yet, so nothing else would free it.
    gl_.DeleteShader(vs);
    return false;
  }
  program_ = gl_.CreateProgram();
  gl_.AttachShader(program_, vs);
  gl_.AttachShader(program_, fs);
  gl_.LinkProgram(program_);
  // GL only marks an attached shader for deletion, so both live on until the program itself is
  // deleted.
  gl_.DeleteShader(vs);
  gl_.DeleteShader(fs);
  GLint ok = 0;
  gl_.GetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok) return true;
  char text[1024] = {};
  gl_.GetProgramInfoLog(program_, sizeof text, nullptr, text);
  error = std::string("shader link: ") + text;
  return false;
}

}  // namespace hw::render
