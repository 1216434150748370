#pragma once
// Drawing the UI with ImGui's draw lists. The app owns the ImGui context (and sets no ini file)
// and loads the fonts once; UiRenderSystem opens each ImGui frame in the render phase, calls
// DrawUi and renders the draw data.
//
// Per drawn frame, between ImGui::NewFrame() and ImGui::Render():
//   DrawUi(scene, windowSize, &mainCameraWorldToClip);
// Order on screen, back to front: world-space labels (far to near), canvases (SortOrder, then
// hierarchy order), immediate-mode labels of GuiDrawer components.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <string>

struct ImDrawList;
struct ImGuiIO;

namespace platform
{

class Scene;
class Text;
struct UiBounds;

inline constexpr const char* UiFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* UiBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
/// Size the faces are rasterised at, pixels: large, so text drawn scaled from it stays sharp.
inline constexpr float UiFontBaseSize = 48.0f;

/// Adds the regular and bold UI faces to `io.Fonts`; call once before the atlas is built. On an empty
/// atlas ImGui's own font goes in first, so ImGui windows keep their usual look. Returns false, with
/// an error logged, when a face cannot be read; text then falls back to ImGui's font.
[[nodiscard]] bool LoadUiFonts(ImGuiIO& io, const std::string& regularPath = UiFontPath,
                               const std::string& boldPath = UiBoldFontPath);

/// Where `text`'s lines land when drawn in `box` (window pixels) at `unitPixels` window pixels per
/// canvas unit: the block of its wrapped lines, one line height each, aligned in the box as drawn. A
/// block larger than its box overflows it (text is never clipped), which layout checks look for.
/// Needs the UI fonts in the current ImGui context (LoadUiFonts, with the atlas built).
UiBounds TextBlockBounds(const Text& text, const UiBounds& box, float unitPixels);

/// Draws the scene's UI into ImGui's background draw list (under ImGui's own windows). World-space
/// labels are drawn only when a camera's world-to-clip matrix is given. Valid between
/// ImGui::NewFrame() and ImGui::Render().
void DrawUi(Scene& scene, glm::vec2 windowSize, const glm::mat4* worldToClip = nullptr);
/// The same into `drawList`, which must belong to the current ImGui frame.
void DrawUi(Scene& scene, glm::vec2 windowSize, ImDrawList& drawList, const glm::mat4* worldToClip = nullptr);

} // namespace platform
