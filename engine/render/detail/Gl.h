/*
 * Gives the renderer its GL calls as function pointers in Engine::GlApi, all driven by one macro
 * list. The list is expanded here to declare the pointers, and in Gl.cpp to define them as null
 * and again to load them, so the three cannot drift apart. Load has to succeed while a context is
 * current before a pointer is called; Window::Open does this right after creating its context.
 * With GL_GLES_PROTOTYPES set to 0, the GLES header supplies the types and constants but declares
 * no functions that would have to be linked.
 */
#pragma once

// The OpenGL ES 3.0 entry points the renderer uses, loaded from the current context (ES 3
// or desktop GL 3.3 core alike) rather than linked, so one build runs on either.
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

namespace Engine::GlApi {

// Each entry pairs a function's name with its pointer type, and X decides what becomes of the
// pair. To add a call, add one entry here and keep the backslash on every line but the last. The
// name is also turned into the string passed to the loader, so it must be spelt exactly as the
// driver exports it. The type must belong to that function, because the loader's result is cast
// without a check. An entry is also a requirement: if the driver lacks it, Load fails and no
// window opens, so list only functions found in both ES 3.0 and desktop 3.3 core.
#define RICOCHET_GL_FUNCTIONS(X)                                                 \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                   \
    X(glAttachShader, PFNGLATTACHSHADERPROC)                                     \
    X(glBindBuffer, PFNGLBINDBUFFERPROC)                                         \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                               \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                             \
    X(glBindTexture, PFNGLBINDTEXTUREPROC)                                       \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                               \
    X(glBlendFunc, PFNGLBLENDFUNCPROC)                                           \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)                           \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                               \
    X(glBufferData, PFNGLBUFFERDATAPROC)                                         \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                                   \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)                 \
    X(glClear, PFNGLCLEARPROC)                                                   \
    X(glClearColor, PFNGLCLEARCOLORPROC)                                         \
    X(glColorMask, PFNGLCOLORMASKPROC)                                           \
    X(glCompileShader, PFNGLCOMPILESHADERPROC)                                   \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                                   \
    X(glCreateShader, PFNGLCREATESHADERPROC)                                     \
    X(glCullFace, PFNGLCULLFACEPROC)                                             \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                   \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                         \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                   \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                       \
    X(glDeleteShader, PFNGLDELETESHADERPROC)                                     \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                                 \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                         \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC)                                           \
    X(glDepthMask, PFNGLDEPTHMASKPROC)                                           \
    X(glDisable, PFNGLDISABLEPROC)                                               \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)             \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC)                                         \
    X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC)                       \
    X(glDrawElements, PFNGLDRAWELEMENTSPROC)                                     \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)                   \
    X(glEnable, PFNGLENABLEPROC)                                                 \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)               \
    X(glFinish, PFNGLFINISHPROC)                                                 \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)               \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                     \
    X(glFrontFace, PFNGLFRONTFACEPROC)                                           \
    X(glGenBuffers, PFNGLGENBUFFERSPROC)                                         \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                               \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                             \
    X(glGenTextures, PFNGLGENTEXTURESPROC)                                       \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                               \
    X(glGetError, PFNGLGETERRORPROC)                                             \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC)                                       \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                           \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                     \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                             \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC)                                       \
    X(glGetString, PFNGLGETSTRINGPROC)                                           \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                         \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC)                                       \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC)                                       \
    X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC)                                   \
    X(glReadBuffer, PFNGLREADBUFFERPROC)                                         \
    X(glReadPixels, PFNGLREADPIXELSPROC)                                         \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                       \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    X(glScissor, PFNGLSCISSORPROC)                                               \
    X(glShaderSource, PFNGLSHADERSOURCEPROC)                                     \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                                         \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                                   \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                   \
    X(glUniform1f, PFNGLUNIFORM1FPROC)                                           \
    X(glUniform1i, PFNGLUNIFORM1IPROC)                                           \
    X(glUniform2f, PFNGLUNIFORM2FPROC)                                           \
    X(glUniform3f, PFNGLUNIFORM3FPROC)                                           \
    X(glUniform4f, PFNGLUNIFORM4FPROC)                                           \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC)                                         \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                             \
    X(glUseProgram, PFNGLUSEPROGRAMPROC)                                         \
    X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)                       \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                       \
    X(glViewport, PFNGLVIEWPORTPROC)                                             \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC)

// Turns an entry into a declaration: X(glClear, PFNGLCLEARPROC) becomes "extern PFNGLCLEARPROC
// glClear;". The extern matters, because without it each source file that includes this header
// would define its own pointers and the link would fail on duplicates. The single definitions are
// in Gl.cpp, so a pointer filled by Load is seen by all users of the header.
#define RICOCHET_GL_DECLARE(name, type) extern type name;
// The helper macro is dropped again after this use, while the list itself stays defined because
// Gl.cpp expands it with macros of its own. Entry order has no effect on these declarations; it
// only decides which name Load reports when several are missing.
RICOCHET_GL_FUNCTIONS(RICOCHET_GL_DECLARE)
#undef RICOCHET_GL_DECLARE

// Loads every entry point through the loader (SDL_GL_GetProcAddress); false, with the first
// missing name in `missing`, when one is absent.
bool Load(void* (*loader)(const char*), const char*& missing);

}  // namespace Engine::GlApi
