/*
 * Keeps one list of GL functions and expands it twice, into the members of GlFunctions and into
 * the lookups in Load, so the two cannot drift apart. A table is filled by Load while its context
 * is current, then published with SetCurrentGl, and rendering code reaches it through CurrentGl.
 * The generation counter is separate from the table pointer: setting a table does not change it,
 * and bumping it does not touch the table. Both are process-wide state without locking, so their
 * order of use is up to the caller.
 */
#pragma once

// Internal to engine/render: the OpenGL entry points the renderer uses, loaded from the current
// context. Never include this from a public header.

#include <GL/glcorearb.h>

namespace engine {

// Each row pairs a function pointer type from glcorearb.h with the function's name without its
// "gl" prefix; X is a macro applied to every row. To use another GL function, add a row here and
// both the member and its lookup follow. The type must belong to the name: Load casts the
// looked-up address to it, so the compiler does not notice a mismatch. Every row is required,
// since one null lookup makes Load fail, so a function that a desktop or ES context lacks can stop
// the whole table from loading. Rows are loaded from top to bottom.
#define JH_GL_FUNCTIONS(X)                                                                           \
    X(PFNGLGETSTRINGPROC, GetString)                                                                 \
    X(PFNGLGETERRORPROC, GetError)                                                                   \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                             \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                   \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                               \
    X(PFNGLCLEARPROC, Clear)                                                                         \
    X(PFNGLENABLEPROC, Enable)                                                                       \
    X(PFNGLDISABLEPROC, Disable)                                                                     \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                 \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                 \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                             \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                       \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                             \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                               \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                         \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                         \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                             \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                         \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                       \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                               \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                           \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                   \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                             \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                   \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                     \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                     \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                           \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                           \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                         \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                             \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                   \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                         \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                           \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                               \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                             \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                           \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                 \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                         \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                   \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                     \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                               \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                     \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                               \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                         \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                               \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                               \
    X(PFNGLFENCESYNCPROC, FenceSync)                                                                 \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                                       \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                     \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                               \
    X(PFNGLSCISSORPROC, Scissor)                                                                     \
    X(PFNGLFINISHPROC, Finish)

// One table per context; `Load` fills it from SDL_GL_GetProcAddress and names the first missing
// entry point in `missing`.
struct GlFunctions {
// Turns a row into a member, for example `PFNGLVIEWPORTPROC Viewport = nullptr;`, so a call reads
// `gl->Viewport(...)`. The null default means that a table which was not loaded holds no stray
// addresses. After a failed Load the table is only partly filled: members above the missing one
// are set, and the rest are still null if the table was new.
#define JH_GL_DECLARE(type, name) type name = nullptr;
    // Members come out in list order. The helper macro is undefined right after this, as its
    // counterpart in Load is, so neither name leaks into files that include this header;
    // JH_GL_FUNCTIONS itself stays defined because Load needs it.
    JH_GL_FUNCTIONS(JH_GL_DECLARE)
#undef JH_GL_DECLARE

    bool Load(const char*& missing);
};

// The table of the live render context; nullptr when no context is current. Main thread.
GlFunctions* CurrentGl();
// Stores the pointer and nothing else: it does not load the table, make a context current or take
// ownership. The table must therefore outlive its time as the current one, and nullptr has to be
// set before it is destroyed, or CurrentGl would hand out a dangling pointer.
void SetCurrentGl(GlFunctions* gl);
// Bumped whenever a context is created, so objects holding GL names from an earlier (destroyed)
// context know to drop them instead of deleting names that mean nothing now.
unsigned CurrentGlGeneration();
// Adds one to a counter that starts at 0. An object remembers the value from when its GL names
// were made and compares it later: names made at 1 are stale once the counter reads 2. Bump before
// creating objects in the new context, because names made earlier would carry the old number and
// be taken for leftovers.
void BumpGlGeneration();

}  // namespace engine
