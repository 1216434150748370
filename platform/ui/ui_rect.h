#pragma once
// The layout rectangle of a widget object, relative to its parent rectangle (the nearest ancestor
// with a UiRect, or the whole canvas).
//
// Layout, all in canvas units (see canvas.h): the anchors pick two points of the parent rectangle
// (AnchorMin, AnchorMax, as fractions of it); the rectangle is their span grown by SizeDelta; its
// pivot sits at AnchoredPosition from the anchors' pivot-weighted point. The object's Transform local
// scale (x, y) scales the rectangle about its pivot, and everything below it with it, so scale punches
// and clip animations of UI objects show. Position and rotation of the Transform are not used.
//
// An object under a canvas without a UiRect passes its parent's rectangle through, so a widget on
// such an object fills its parent. An object with a SafeArea (safe_area.h) is placed in the part
// of the screen no notch or gesture bar covers instead of in its parent's rectangle.

#include "platform/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace platform
{

class Canvas;
class GameObject;

/// An axis-aligned rectangle. In canvas units Min is the bottom left; in window pixels the top left.
struct UiBounds
{
    glm::vec2 Min{0.0f};
    glm::vec2 Max{0.0f};

    glm::vec2 Size() const { return Max - Min; }
    glm::vec2 Center() const { return (Min + Max) * 0.5f; }
    /// Edges included.
    bool Contains(glm::vec2 p) const { return p.x >= Min.x && p.x <= Max.x && p.y >= Min.y && p.y <= Max.y; }
};

/// Where layout has put one object: its rectangle, its pivot point and the scale it passes down.
struct UiLayout
{
    UiBounds Bounds;            ///< canvas units
    glm::vec2 PivotPoint{0.0f}; ///< canvas units
    glm::vec2 Scale{1.0f};      ///< product of the local scales from the canvas down, this object's included
    UiBounds Safe;              ///< the canvas's safe area (canvas.h), handed down unchanged
};

class UiRect final : public Component
{
public:
    TIDEWOOD_COMPONENT(UiRect)

    glm::vec2 AnchorMin{0.5f};        ///< fraction of the parent rectangle, bottom left [0, 1]
    glm::vec2 AnchorMax{0.5f};        ///< fraction of the parent rectangle, top right [0, 1]
    glm::vec2 Pivot{0.5f};            ///< fraction of this rectangle that AnchoredPosition places
    glm::vec2 AnchoredPosition{0.0f}; ///< pivot offset from the anchors, canvas units
    glm::vec2 SizeDelta{100.0f};      ///< size beyond the anchors' span, canvas units

    void Reflect(FieldVisitor& v) override;

    /// The rectangle in canvas units; empty at the origin when the object is under no canvas.
    UiBounds CanvasRect() const;
    UiBounds CanvasRect(glm::vec2 windowSize) const;
    /// The rectangle in window pixels (Min top left, Max bottom right).
    UiBounds ScreenRect() const;
    UiBounds ScreenRect(glm::vec2 windowSize) const;

    /// The pivot on the canvas plane (canvas units, z 0).
    glm::vec3 CanvasPosition() const;
    /// Moves the rectangle (through AnchoredPosition) so that its pivot lands on `point` of the canvas
    /// plane; z is ignored. Does nothing under no canvas or under a zero scale.
    void SetCanvasPosition(const glm::vec3& point);

    /// The canvas that lays this object out (the outermost on its ancestor chain), or null.
    Canvas* GetCanvas() const;
};

// --- Layout helpers shared by hit testing and drawing ------------------------------------------

/// The outermost active-or-not Canvas on `object`'s ancestor chain, itself included, or null.
Canvas* FindCanvas(const GameObject& object);
/// The layout of a canvas's own object: the whole canvas, scale 1.
UiLayout CanvasLayout(const Canvas& canvas, glm::vec2 windowSize);
/// The layout of a child placed by `rect` inside `parent` (null rect: the parent passes through).
/// `inSafeArea`: the child is placed in the canvas's safe area instead of the parent's rectangle.
UiLayout ChildLayout(const UiLayout& parent, const UiRect* rect, const glm::vec3& localScale,
                     bool inSafeArea = false);
/// The layout of `object` (a child of the object laid out at `parent`): ChildLayout with its own
/// UiRect, scale and SafeArea.
UiLayout ChildLayout(const UiLayout& parent, const GameObject& object);
/// The layout of any object under a canvas, walking up to it; nothing when under no canvas.
std::optional<UiLayout> TryComputeLayout(const GameObject& object, glm::vec2 windowSize);
/// Canvas-unit bounds to window pixels.
UiBounds CanvasToScreenBounds(const Canvas& canvas, const UiBounds& bounds, glm::vec2 windowSize);

} // namespace platform
