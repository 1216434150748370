#pragma once
// The one canonical text of a content file (scene, prefab, data asset, clip, material), so that a
// change to content shows in a diff as what it changes and nothing else.
//
// The form:
//   - two spaces of indentation, one member or element per line;
//   - an array of numbers (a vector, a colour, a curve key) always on one line;
//   - an array holding two or more objects (ladder steps, components, children) one element per
//     line, each element on one line when it fits;
//   - any other object or array on one line when it fits in the line width and holds no comment,
//     except objects with "children" or "objects", which always open up;
//   - a number with a fraction or exponent rewritten as the shortest text that reads back as the
//     same 32-bit float (the loader reads every number into one); integers are left as written,
//     as are numbers that no float can hold (the loader reports those);
//   - keys, strings and member order as written;
//   - comments kept, each on its own line before the member, element or closing bracket it stood
//     before (a comment after a value on the same line moves to the next line).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::content
{

struct FormatResult
{
    bool Ok = false;
    std::string Text;  ///< the canonical text, when Ok
    std::string Error; ///< "line 3: expected ':'", when not
};

inline constexpr int ContentLineWidth = 110;

[[nodiscard]] FormatResult FormatContent(std::string_view text, int width = ContentLineWidth);

/// What formatting a content folder found, each file named relative to the folder.
struct FolderFormatResult
{
    std::vector<std::string> NotCanonical; ///< files whose text differed from the canonical form
    std::vector<std::string> Errors;       ///< "scenes/main.scene.json: line 3: expected ':'"
};

/// Formats every `.json` file under `root`, in path order. With `write`, files not in the canonical
/// form are rewritten in it; without, nothing is touched (a check). A file that cannot be parsed is
/// reported and left as it is.
[[nodiscard]] FolderFormatResult FormatContentFolder(const std::filesystem::path& root, bool write);

/// The shortest decimal text that reads back as the same float as `value` does.
std::string ShortestFloatText(double value);

} // namespace platform::content
