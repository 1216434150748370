#include "platform/ui/ui_gl_backend.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

// The ES build of the same backend (cmake/imgui_impl_opengl3_es3.cpp).
bool ImGui_ImplOpenGLES3_Init(const char* glslVersion);
void ImGui_ImplOpenGLES3_Shutdown();
void ImGui_ImplOpenGLES3_NewFrame();
void ImGui_ImplOpenGLES3_RenderDrawData(ImDrawData* data);

namespace platform::uigl
{
namespace
{

// One window and one context per process; set on the main thread when the window opens.
bool g_es = false;

} // namespace

bool Init()
{
    g_es = !epoxy_is_desktop_gl();
    return g_es ? ImGui_ImplOpenGLES3_Init("#version 300 es") : ImGui_ImplOpenGL3_Init("#version 330 core");
}

void Shutdown()
{
    if (g_es)
        ImGui_ImplOpenGLES3_Shutdown();
    else
        ImGui_ImplOpenGL3_Shutdown();
}

void NewFrame()
{
    if (g_es)
        ImGui_ImplOpenGLES3_NewFrame();
    else
        ImGui_ImplOpenGL3_NewFrame();
}

void RenderDrawData(ImDrawData* data)
{
    if (g_es)
        ImGui_ImplOpenGLES3_RenderDrawData(data);
    else
        ImGui_ImplOpenGL3_RenderDrawData(data);
}

} // namespace platform::uigl
