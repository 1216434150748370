// ImGui's OpenGL3 backend built a second time for OpenGL ES 3 contexts, under names of its own
// (ImGui_ImplOpenGLES3_*), so one executable can draw its UI on either kind of context. The
// backend chooses desktop or ES calls when it is compiled, not when it runs: the desktop build
// calls glPolygonMode and toggles GL_PRIMITIVE_RESTART, which an ES context does not have (epoxy
// aborts on a call the context lacks). platform/ui/ui_gl_backend.h picks one at run time.

#include <epoxy/gl.h>

// Epoxy declares every ES 3 entry point already; the system's GLES3 header would declare them
// again as plain functions.
#define __gl3_h_
#define IMGUI_IMPL_OPENGL_ES3
// Epoxy's header names every enum of every GL; the backend takes these two as "desktop GL here".
#undef GL_POLYGON_MODE
#undef GL_CLIP_ORIGIN

#define ImGui_ImplOpenGL3_Init ImGui_ImplOpenGLES3_Init
#define ImGui_ImplOpenGL3_Shutdown ImGui_ImplOpenGLES3_Shutdown
#define ImGui_ImplOpenGL3_NewFrame ImGui_ImplOpenGLES3_NewFrame
#define ImGui_ImplOpenGL3_RenderDrawData ImGui_ImplOpenGLES3_RenderDrawData
#define ImGui_ImplOpenGL3_CreateFontsTexture ImGui_ImplOpenGLES3_CreateFontsTexture
#define ImGui_ImplOpenGL3_DestroyFontsTexture ImGui_ImplOpenGLES3_DestroyFontsTexture
#define ImGui_ImplOpenGL3_CreateDeviceObjects ImGui_ImplOpenGLES3_CreateDeviceObjects
#define ImGui_ImplOpenGL3_DestroyDeviceObjects ImGui_ImplOpenGLES3_DestroyDeviceObjects

#include "imgui_impl_opengl3.cpp"
