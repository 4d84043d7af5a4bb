/*
 * Holds one table of OpenGL function pointers, generated from a single macro list so that
 * declaration and loading cannot drift apart. The list is expanded twice: in the class below,
 * where each row becomes a null pointer member, and in Load, where each row becomes a lookup by
 * name. A table must be loaded before any member is called, and calls through it act on the GL
 * context that is current at that moment, so code with several windows has to make the right one
 * current first.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded once per context.
// A table per context rather than process-wide pointers: several windows (and
// several Worlds) can live in one process.
#include <GL/glcorearb.h>

#include <string>

namespace hw::render {

// Each row pairs a pointer type from glcorearb.h with the function's name without its gl prefix;
// X(PFNGLCLEARPROC, Clear) gives a member Clear that is filled from "glClear". To use another GL
// function, add a row here and nothing else. The type must belong to the name: Load casts the
// looked-up address to whatever type stands here, so a mismatch compiles and fails only when
// called. Rows load from top to bottom, which decides the name reported when several are missing.
// Every row but the last needs its trailing backslash.
#define HW_GL_FUNCTIONS(X)                                              \
  X(PFNGLGETSTRINGPROC, GetString)                                      \
  X(PFNGLGETERRORPROC, GetError)                                        \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                  \
  X(PFNGLCLEARPROC, Clear)                                              \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                    \
  X(PFNGLVIEWPORTPROC, Viewport)                                        \
  X(PFNGLENABLEPROC, Enable)                                            \
  X(PFNGLDISABLEPROC, Disable)                                          \
  X(PFNGLCULLFACEPROC, CullFace)                                        \
  X(PFNGLFRONTFACEPROC, FrontFace)                                      \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                      \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                      \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                      \
  X(PFNGLSCISSORPROC, Scissor)                                          \
  X(PFNGLLINEWIDTHPROC, LineWidth)                                      \
  X(PFNGLFINISHPROC, Finish)                                            \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                    \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                    \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                  \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                          \
  X(PFNGLCREATESHADERPROC, CreateShader)                                \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                              \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                  \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                        \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                              \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                  \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                      \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                              \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                    \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                    \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                        \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                    \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                    \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                      \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                          \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                          \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                    \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                    \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                    \
  X(PFNGLBUFFERDATAPROC, BufferData)                                    \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                              \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                              \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)          \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                  \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                  \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)              \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                    \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                  \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                  \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                    \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                              \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                            \
  X(PFNGLTEXPARAMETERFVPROC, TexParameterfv)                            \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                              \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                      \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                          \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                    \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)            \
  X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                    \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                              \
  X(PFNGLCOLORMASKPROC, ColorMask)                                      \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                          \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                        \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                        \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                  \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)          \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)

// Members are called like functions, as in gl.Clear(...), but they are plain pointers and calling
// one before a successful Load is a call through null. Every entry is required, even one a given
// run might never use: a single missing name makes Load return false. The loader is a bare
// function pointer, so a lambda passed as one cannot capture anything.
class GlApi {
 public:
  using ProcLoader = void* (*)(const char* name);

  /// Fills every entry from `load`. False, with the first missing name in
  /// `error`, when the context lacks one.
  bool Load(ProcLoader load, std::string& error);

// Turns a row into a member: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear = nullptr.
#define HW_GL_DECLARE(type, name) type name = nullptr;
  // The helper macro is undefined right after this use so that it does not leak into including
  // files, while HW_GL_FUNCTIONS stays defined because GlApi.cpp expands it again.
  HW_GL_FUNCTIONS(HW_GL_DECLARE)
#undef HW_GL_DECLARE
};

}  // namespace hw::render
