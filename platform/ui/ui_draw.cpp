// [SECTION] Fonts
// [SECTION] Text blocks
// [SECTION] Widgets
// [SECTION] World labels and immediate-mode labels
// [SECTION] DrawUi
#include "platform/ui/ui_draw.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/ui/fill_bar.h"
#include "platform/ui/gui_pass.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_walk.h"
#include "platform/ui/world_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <imgui.h>
#include <string_view>
#include <vector>

namespace platform
{
namespace
{

// -----------------------------------------------------------------------------------------------
// [SECTION] Fonts
// -----------------------------------------------------------------------------------------------

// The faces are found again by name in whatever context draws, so nothing global outlives it.
constexpr const char* RegularFontName = "tidewood-ui-regular";
constexpr const char* BoldFontName = "tidewood-ui-bold";

// Looks a face up by the name AddFace stored in its config. A name not found gives ImGui's current
// font, so text still draws when a face failed to load. Null comes back only without a current
// context, which is why callers test the result before measuring or drawing.
ImFont* FindFont(const char* name)
{
    if (!ImGui::GetCurrentContext())
        return nullptr;
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts)
        if (font->ConfigData && std::strcmp(font->ConfigData->Name, name) == 0)
            return font;
    return ImGui::GetFont();
}

// The two faces looked up for one drawing or measuring call. Both can be the same fallback font,
// and then Bold makes no visible difference.
struct Fonts
{
    ImFont* Regular;
    ImFont* Bold;

    ImFont* Pick(bool bold) const { return bold ? Bold : Regular; }
};

// Adds one face at UiFontBaseSize under `name`, or logs and returns null. The file is tested first
// because ImGui treats an unreadable font file as a programming error and asserts on it.
ImFont* AddFace(ImGuiIO& io, const std::string& path, const char* name)
{
    // The overload taking an error code reports a failed lookup as false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
    {
        Log::Error("UI font {} could not be read; install fonts-dejavu-core (scripts/setup)", path);
        return nullptr;
    }
    ImFontConfig config;
    // Cut to the size of ImGui's name buffer. A face name has to fit in it whole, or FindFont's
    // exact comparison would no longer match.
    std::snprintf(config.Name, sizeof(config.Name), "%s", name);
    return io.Fonts->AddFontFromFileTTF(path.c_str(), UiFontBaseSize, &config);
}

ImU32 ToU32(const glm::vec4& c)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

ImVec2 ToIm(glm::vec2 v)
{
    return {v.x, v.y};
}

// -----------------------------------------------------------------------------------------------
// [SECTION] Text blocks
// -----------------------------------------------------------------------------------------------

struct TextStyle
{
    // null draws nothing
    ImFont* Font = nullptr;
    float Size = 0.0f;      ///< line height, pixels
    glm::vec2 Align{0.5f};  ///< fractions: 0 left/top, 1 right/bottom
    float WrapWidth = 0.0f; ///< pixels; 0 no wrapping
    glm::vec4 Color{1.0f};
    float OutlineWidth = 0.0f; ///< pixels
    // transparent by default, so there is no outline until a caller sets a colour
    glm::vec4 OutlineColor{0.0f};
    glm::vec2 ShadowOffset{0.0f}; ///< pixels, y down
    // transparent by default; world labels leave it so and get no shadow
    glm::vec4 ShadowColor{0.0f};
};

// One laid-out line. Begin and End point into the caller's text, which must outlive the line;
// Width leaves out trailing spaces.
struct Line
{
    const char* Begin;
    const char* End;
    float Width;
};

// Splits `text` at each "\n", then splits every paragraph again at WrapWidth when that is above 0.
// The result holds at least one line: empty text gives one empty line, and "a\n" gives two, the
// second empty. The font must not be null, since it is used at once.
std::vector<Line> BreakLines(const TextStyle& style, std::string_view text)
{
    std::vector<Line> lines;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // ImGui's word wrapping takes a scale relative to the font's own size, not a pixel size: 24
    // pixel text from a 48 pixel face wraps at scale 0.5.
    const float scale = style.Size / style.Font->FontSize;
    while (true)
    {
        const char* paragraphEnd = std::find(p, end, '\n');
        const char* lineBegin = p;
        // The body runs once even for an empty paragraph, so a blank line between two breaks keeps
        // its height.
        do
        {
            const char* lineEnd = paragraphEnd;
            if (style.WrapWidth > 0.0f && lineBegin != paragraphEnd)
            {
                lineEnd = style.Font->CalcWordWrapPositionA(scale, lineBegin, paragraphEnd, style.WrapWidth);
                if (lineEnd == lineBegin)
                    ++lineEnd; // a word wider than the box still advances
            }
            // Trailing spaces are left out of the line, or they would push centred and
            // right-aligned text to the left.
            const char* trimmed = lineEnd;
            while (trimmed > lineBegin && trimmed[-1] == ' ')
                --trimmed;
            // Measured without a wrap width, because the break has already been chosen.
            const float width = style.Font->CalcTextSizeA(style.Size, FLT_MAX, 0.0f, lineBegin, trimmed).x;
            lines.push_back({lineBegin, trimmed, width});
            // Spaces at the break are dropped so the next line starts on a word. Spaces that open
            // a paragraph stay, as nothing skips them.
            lineBegin = lineEnd;
            while (lineBegin < paragraphEnd && *lineBegin == ' ')
                ++lineBegin;
        } while (lineBegin < paragraphEnd);
        if (paragraphEnd == end)
            break;
        p = paragraphEnd + 1;
    }
    return lines;
}

// Draws every line once in one colour, shifted by `offset`; the shadow, the outline and the
// letters are each made of such passes. The free height is shared out by Align.y: two 20 pixel
// lines centred in a 100 pixel box start 30 pixels down. In a 30 pixel box the free height is -10,
// so the block starts 5 pixels above the box and overflows both edges equally.
void DrawLines(ImDrawList& list, const TextStyle& style, const std::vector<Line>& lines, glm::vec2 offset,
               const glm::vec4& color, const UiBounds& box)
{
    const ImU32 col = ToU32(color);
    const float height = style.Size * static_cast<float>(lines.size());
    float y = box.Min.y + (box.Size().y - height) * style.Align.y;
    for (const Line& line : lines)
    {
        // Each line is aligned by its own width, so centred lines of different lengths are each
        // centred.
        const float x = box.Min.x + (box.Size().x - line.Width) * style.Align.x;
        // The glyphs snap to whole pixels and their outline and shadow copies keep the exact offset
        // from there: snapped one by one, the copies would sit a pixel off on some sides and show
        // through the letters' edges.
        list.AddText(style.Font, style.Size,
                     ImVec2(std::floor(x + 0.5f) + offset.x, std::floor(y + 0.5f) + offset.y), col,
                     line.Begin, line.End);
        y += style.Size;
    }
}

// The widest line by the summed line heights, the same height DrawLines aligns with.
glm::vec2 BlockSize(const TextStyle& style, const std::vector<Line>& lines)
{
    float width = 0.0f;
    for (const Line& line : lines)
        width = std::max(width, line.Width);
    return {width, style.Size * static_cast<float>(lines.size())};
}

/// Draws `text` aligned in `box` (window pixels); a zero-size box aligns around a point.
void DrawTextBlock(ImDrawList& list, const TextStyle& style, std::string_view text, const UiBounds& box)
{
    // Has to come before BreakLines, which divides by the font's size. Writing the size test as a
    // negation also turns away NaN.
    if (text.empty() || !style.Font || !(style.Size > 0.0f))
        return;
    const std::vector<Line> lines = BreakLines(style, text);
    // Painted from back to front: shadow, outline, letters. Each has its own alpha test, so text
    // with a transparent fill can still show its outline.
    if (style.ShadowColor.a > 0.0f && style.ShadowOffset != glm::vec2(0.0f))
        DrawLines(list, style, lines, style.ShadowOffset, style.ShadowColor, box);
    if (style.OutlineWidth > 0.0f && style.OutlineColor.a > 0.0f)
    {
        // Copies around a circle, so the outline is as thick on the diagonals as along the axes.
        constexpr int Directions = 12;
        // The copies sit 30 degrees apart; copy 3, at 90 degrees, is shifted by the full outline
        // width along y alone.
        for (int i = 0; i < Directions; ++i)
        {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(Directions);
            const glm::vec2 o{std::cos(angle) * style.OutlineWidth, std::sin(angle) * style.OutlineWidth};
            DrawLines(list, style, lines, o, style.OutlineColor, box);
        }
    }
    if (style.Color.a > 0.0f)
        DrawLines(list, style, lines, glm::vec2(0.0f), style.Color, box);
}

// -----------------------------------------------------------------------------------------------
// [SECTION] Widgets
// -----------------------------------------------------------------------------------------------

void DrawShape(ImDrawList& list, const Image& image, const UiBounds& px, float scale, const glm::vec4& color)
{
    // An invisible shape adds no vertices. The negated test also skips a NaN alpha.
    if (!(color.a > 0.0f))
        return;
    const ImU32 col = ToU32(color);
    const glm::vec2 size = px.Size();
    // Half the shorter side: the radius of the largest circle that fits, and the limit for corners
    // and strokes. In a 200 by 80 pixel rectangle it is 40, so a corner radius of 60 becomes 40
    // and the ends turn into half circles.
    const float radius = std::min(size.x, size.y) * 0.5f;
    switch (image.Shape)
    {
    case ImageShape::Rect:
        list.AddRectFilled(ToIm(px.Min), ToIm(px.Max), col);
        break;
    case ImageShape::RoundedRect:
        list.AddRectFilled(ToIm(px.Min), ToIm(px.Max), col, std::min(image.CornerRadius * scale, radius));
        break;
    case ImageShape::Circle:
        // A segment count of 0 lets ImGui choose one to suit the radius.
        list.AddCircleFilled(ToIm(px.Center()), radius, col, 0);
        break;
    case ImageShape::Ring:
    {
        // ImGui centres a stroke on its path, so the path is pulled in by half the thickness to
        // keep the outer edge on the circle. With radius 40 and thickness 12 the path runs at 34
        // and the ring covers 28 to 40.
        const float thickness = std::min(image.RingThickness * scale, radius);
        list.AddCircle(ToIm(px.Center()), radius - thickness * 0.5f, col, 0, thickness);
        break;
    }
    case ImageShape::Frame:
    {
        // Inset like the ring, so the stroke stays inside the rectangle. The corner radius shrinks
        // by the same half thickness to keep the outer corner where RoundedRect has it: 16 with a
        // stroke of 12 gives a path radius of 10.
        const float thickness = std::min(image.RingThickness * scale, radius);
        const glm::vec2 inset(thickness * 0.5f);
        list.AddRect(ToIm(px.Min + inset), ToIm(px.Max - inset), col,
                     std::max(0.0f, std::min(image.CornerRadius * scale, radius) - thickness * 0.5f), 0,
                     thickness);
        break;
    }
    case ImageShape::Polygon:
    case ImageShape::Line:
    {
        // Fractions of the rectangle, y up as in the canvas; window pixels are y down.
        std::vector<ImVec2> points;
        points.reserve(image.Points.size());
        // The point (0.5, 1) lands in the middle of the top edge, at px.Min.y.
        for (glm::vec2 f : image.Points)
            points.push_back({px.Min.x + f.x * size.x, px.Max.y - f.y * size.y});
        const int count = static_cast<int>(points.size());
        if (image.Shape == ImageShape::Polygon)
        {
            // Fewer than three corners enclose no area, so nothing is drawn.
            if (count >= 3)
                list.AddConvexPolyFilled(points.data(), count, col);
            break;
        }
        // A single point draws nothing, not even a dot.
        if (count < 2)
            break;
        // Unlike the Ring and Frame strokes, this one is not limited by the size of the rectangle.
        const float thickness = image.RingThickness * scale;
        list.AddPolyline(points.data(), count, col, 0, thickness);
        // Round ends and joints, so a stroke reads as drawn with a pen.
        for (const ImVec2& p : points)
            list.AddCircleFilled(p, thickness * 0.5f, col, 0);
        break;
    }
    }
}

// Draws the whole shape in the background colour, then the filled part over it from the left edge.
void DrawFillBar(ImDrawList& list, const FillBar& bar, const UiBounds& px, float scale)
{
    // Tinted channel by channel, alpha included, and then faded: alpha 0.8 under a tint alpha of
    // 0.5 and a fade of 0.5 ends at 0.2.
    glm::vec4 background = bar.BackgroundColor * bar.Tint();
    background.a *= bar.FadeAlpha();
    DrawShape(list, bar, px, scale, background);
    if (!(bar.Fill() > 0.0f))
        return;
    // The filled part is the whole shape seen through a clip, so rounded and round bars keep their
    // outline at every fill.
    const float right = px.Min.x + px.Size().x * bar.Fill();
    // For a bar from x = 100 to 300 at a fill of 0.25, the clip ends at 150. Passing true
    // intersects it with the clip already in force, and the pop below must match it or later
    // widgets would be cut off too.
    list.PushClipRect(ToIm(px.Min), ImVec2(right, px.Max.y), true);
    DrawShape(list, bar, px, scale, bar.DrawColor());
    list.PopClipRect();
}

/// The font, size, alignment and wrapping `text` is laid out with in `px` at `scale`.
TextStyle LayoutStyle(const Fonts& fonts, const Text& text, const UiBounds& px, float scale)
{
    // DrawText and TextBlockBounds both take their layout from here, so measured bounds agree with
    // what is drawn. A new setting that affects layout belongs here rather than in DrawText.
    TextStyle style;
    style.Font = fonts.Pick(text.Bold);
    style.Size = text.FontSize * scale;
    style.Align = AlignmentFractions(text.Alignment);
    style.WrapWidth = text.Wrap ? px.Size().x : 0.0f;
    return style;
}

void DrawText(ImDrawList& list, const Fonts& fonts, const Text& text, const UiBounds& px, float scale)
{
    TextStyle style = LayoutStyle(fonts, text, px, scale);
    style.Color = text.DrawColor();
    // The outline and shadow keep their own colours and take only the alpha of the tint and the
    // fade, so they vanish together with the letters.
    const float alpha = text.FadeAlpha() * text.Tint().a;
    style.OutlineWidth = text.OutlineWidth * scale;
    style.OutlineColor = text.OutlineColor;
    style.OutlineColor.a *= alpha;
    // Canvas y points up and window y points down, hence the sign: an offset of (2, -2) at scale
    // 1.5 becomes (3, 3), down and to the right.
    style.ShadowOffset = glm::vec2(text.ShadowOffset.x, -text.ShadowOffset.y) * scale;
    style.ShadowColor = text.ShadowColor;
    style.ShadowColor.a *= alpha;
    DrawTextBlock(list, style, text.Value, px);
}

// Draws one canvas's widgets in the order WalkCanvas visits them. ImGui paints in the order shapes
// are added, so that order is also the stacking order. UiEventSystem::Raycast relies on the same
// walk to find the topmost widget, so the two must stay in step.
void DrawCanvas(ImDrawList& list, const Fonts& fonts, Canvas& canvas, glm::vec2 windowSize)
{
    const float unit = canvas.ScaleFactor(windowSize);
    detail::WalkCanvas(canvas, windowSize,
                       [&](GameObject& object, const UiLayout& layout)
                       {
                           const UiBounds px = CanvasToScreenBounds(canvas, layout.Bounds, windowSize);
                           // Corner radii, line widths and font sizes follow the rectangle's vertical scale.
                           const float scale = unit * std::abs(layout.Scale.y);
                           // Several graphics on one object are layered in component order, the
                           // later ones on top.
                           for (const auto& c : object.Components())
                           {
                               if (!c->IsActiveAndEnabled())
                                   continue;
                               // FillBar has to be tested before Image: it is an Image too, as
                               // DrawFillBar's calls to DrawShape show, and would otherwise be
                               // drawn as a plain shape without its fill.
                               if (auto* bar = dynamic_cast<const FillBar*>(c.get()))
                                   DrawFillBar(list, *bar, px, scale);
                               else if (auto* image = dynamic_cast<const Image*>(c.get()))
                                   DrawShape(list, *image, px, scale, image->DrawColor());
                               else if (auto* text = dynamic_cast<const Text*>(c.get()))
                                   DrawText(list, fonts, *text, px, scale);
                           }
                       });
}

// -----------------------------------------------------------------------------------------------
// [SECTION] World labels and immediate-mode labels
// -----------------------------------------------------------------------------------------------

// A world label's plate around its text, in line heights.
constexpr float PlatePaddingX = 0.3f;
constexpr float PlatePaddingY = 0.08f;
constexpr float PlateCornerRadius = 0.4f;

void DrawWorldTexts(ImDrawList& list, const Fonts& fonts, Scene& scene, glm::vec2 windowSize,
                    const glm::mat4& worldToClip)
{
    // A label that passed TryPlace, kept so that all of them can be sorted before any is drawn.
    // Unit is the number of pixels per unit of FontSize: a FontSize of 0.5 placed 30 pixels high
    // gives 60, so an OutlineWidth of 0.02 is 1.2 pixels.
    struct Placed
    {
        const WorldText* Label;
        WorldTextPlacement Where;
        float Unit;
    };
    // One active camera with HideWorldLabels set hides every label, whichever camera `worldToClip`
    // came from.
    for (const Camera* camera : scene.FindObjectsOfType<Camera>())
        if (camera->HideWorldLabels && camera->IsActiveAndEnabled())
            return;
    std::vector<Placed> placed;
    for (const WorldText* label : scene.FindObjectsOfType<WorldText>())
    {
        WorldTextPlacement where;
        if (label->IsActiveAndEnabled() && !label->Value.empty() &&
            label->TryPlace(worldToClip, windowSize, where))
            placed.push_back({label, where, where.PixelSize / label->FontSize});
    }
    // Far ones first, so nearer labels cover them.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.Where.Depth > b.Where.Depth; });
    // The sort is stable, so labels at equal depth keep the order in which they were found.
    for (const Placed& p : placed)
    {
        if (p.Where.PixelSize < WorldText::SmallestDrawnHeight)
            continue;
        TextStyle style;
        style.Font = fonts.Pick(p.Label->Bold);
        style.Size = p.Where.PixelSize;
        style.Color = p.Label->Color;
        style.OutlineWidth =
            std::min(p.Label->OutlineWidth * p.Unit, WorldText::MaxOutlineFraction * style.Size);
        style.OutlineColor = p.Label->OutlineColor;
        // DrawTextBlock would cope with a null font, but the plate is measured first and
        // BreakLines needs one.
        if (!style.Font)
            continue;
        // The plate first: it is what keeps the text readable over a white awning or a dark roof.
        const glm::vec2 text = BlockSize(style, BreakLines(style, p.Label->Value));
        // Text 20 pixels high gets 6 pixels at the sides and 1.6 above and below. Its corners are
        // rounded by 8, within the limit of half the plate's height, 11.6 for one line.
        const glm::vec2 padding{style.Size * PlatePaddingX, style.Size * PlatePaddingY};
        const glm::vec2 half = text * 0.5f + padding;
        const glm::vec4 plate = p.Label->PlateDrawColor();
        list.AddRectFilled(ToIm(p.Where.Pixel - half), ToIm(p.Where.Pixel + half), ToU32(plate),
                           std::min(half.y, style.Size * PlateCornerRadius));
        // A box without size at the label's point, together with the default Align of 0.5, centres
        // the text on that point and so on the plate.
        DrawTextBlock(list, style, p.Label->Value, {p.Where.Pixel, p.Where.Pixel});
    }
}

// Stacks labels down the window by moving _y after each one. DrawUi shares a single pass among all
// drawers, so labels from different components follow one another instead of overlapping.
class DrawListGuiPass final : public GuiPass
{
public:
    // Lines are 1/48 of the window's height but at least 16 pixels: a 1920 by 1080 window gives a
    // size of 22.5, a margin of 11.25 and a wrap width of 1897.5. The later initialisers read
    // _size and _margin, so those members must stay declared first.
    DrawListGuiPass(ImDrawList& list, ImFont* font, glm::vec2 windowSize)
        : _list(list), _font(font), _size(std::max(16.0f, windowSize.y / 48.0f)), _margin(_size * 0.5f),
          _wrap(std::max(windowSize.x - 2.0f * _margin, 1.0f)), _y(_margin)
    {
    }

    void Label(std::string_view text, const glm::vec4& color) override
    {
        // Empty text takes up no line.
        if (!_font || text.empty())
            return;
        const char* begin = text.data();
        const char* end = begin + text.size();
        _list.AddText(_font, _size, ImVec2(_margin, _y), ToU32(color), begin, end, _wrap);
        // Moves down by the wrapped height, so the font, size and wrap width here must equal those
        // passed to AddText.
        _y += _font->CalcTextSizeA(_size, FLT_MAX, _wrap, begin, end).y;
    }

private:
    ImDrawList& _list;
    ImFont* _font;
    float _size;   ///< line height, pixels
    float _margin; ///< pixels
    float _wrap;   ///< pixels
    float _y;      ///< next line's top, pixels
};

// Visits an object's drawers, then its active children, depth first, so labels appear in hierarchy
// order. It does not test `object` itself; the caller must have checked that it is active.
void VisitGuiDrawers(GameObject& object, GuiPass& pass)
{
    for (std::size_t i = 0; i < object.Components().size(); ++i)
    {
        Component& c = *object.Components()[i];
        // GuiDrawer is not derived from Component, so this casts sideways between two bases of the
        // same object and yields null for components that are not drawers.
        if (auto* drawer = dynamic_cast<GuiDrawer*>(&c); drawer && c.IsActiveAndEnabled())
            drawer->OnGui(pass);
    }
    for (Transform* child : object.GetTransform().Children())
        if (child->GetGameObject().ActiveInHierarchy())
            VisitGuiDrawers(child->GetGameObject(), pass);
}

} // namespace

// -----------------------------------------------------------------------------------------------
// [SECTION] DrawUi
// -----------------------------------------------------------------------------------------------

bool LoadUiFonts(ImGuiIO& io, const std::string& regularPath, const std::string& boldPath)
{
    // ImGui uses the first font of the atlas unless told otherwise, so its own must be added
    // before the two faces.
    if (io.Fonts->Fonts.empty())
        io.Fonts->AddFontDefault();
    // Both faces are tried before the results are combined, so a missing regular face does not
    // keep the bold one from loading, and each failure is logged.
    const bool regular = AddFace(io, regularPath, RegularFontName) != nullptr;
    const bool bold = AddFace(io, boldPath, BoldFontName) != nullptr;
    return regular && bold;
}

// Repeats the layout of DrawText without drawing. The outline and shadow are not counted, and
// drawn glyphs may sit up to half a pixel away because DrawLines snaps them.
UiBounds TextBlockBounds(const Text& text, const UiBounds& box, float unitPixels)
{
    const TextStyle style =
        LayoutStyle({FindFont(RegularFontName), FindFont(BoldFontName)}, text, box, unitPixels);
    // Text that would not be drawn is reported as a point at the centre of the box.
    if (text.Value.empty() || !style.Font || !(style.Size > 0.0f))
        return {box.Center(), box.Center()};
    const glm::vec2 size = BlockSize(style, BreakLines(style, text.Value));
    // Placed as DrawLines places the lines: the block aligned in the box, each line within it.
    const glm::vec2 min = box.Min + (box.Size() - size) * style.Align;
    // A centred block 140 pixels wide in a 100 pixel box reaches 20 pixels past either side.
    return {min, min + size};
}

void DrawUi(Scene& scene, glm::vec2 windowSize, const glm::mat4* worldToClip)
{
    DrawUi(scene, windowSize, *ImGui::GetBackgroundDrawList(), worldToClip);
}

void DrawUi(Scene& scene, glm::vec2 windowSize, ImDrawList& drawList, const glm::mat4* worldToClip)
{
    // Looked up on every call, so the fonts belong to whichever ImGui context is current.
    const Fonts fonts{FindFont(RegularFontName), FindFont(BoldFontName)};
    if (worldToClip)
        DrawWorldTexts(drawList, fonts, scene, windowSize, *worldToClip);
    for (Canvas* canvas : detail::CanvasesInDrawOrder(scene))
        DrawCanvas(drawList, fonts, *canvas, windowSize);
    DrawListGuiPass pass(drawList, fonts.Regular, windowSize);
    for (Transform* root : scene.Roots())
        if (root->GetGameObject().ActiveInHierarchy())
            VisitGuiDrawers(root->GetGameObject(), pass);
}

} // namespace platform
