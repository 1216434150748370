#pragma once
// The UI's GL renderer: ImGui's OpenGL3 backend, in the build that fits the current context.
// ImGui decides between desktop GL and GL ES calls when its backend is compiled, so the executable
// carries both (cmake/imgui_impl_opengl3_es3.cpp) and this picks one when the window's context
// is made. Order: `Init` with the context current, then per frame `NewFrame` ... `RenderDrawData`,
// and `Shutdown` before the context goes.

struct ImDrawData;

namespace platform::uigl
{

/// Sets up the backend for the current context (GL ES when epoxy says it is not desktop GL). False
/// when the backend could not be made.
[[nodiscard]] bool Init();
void Shutdown();
void NewFrame();
void RenderDrawData(ImDrawData* data);

} // namespace platform::uigl
