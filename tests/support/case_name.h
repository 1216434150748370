#pragma once
// Readable names for table-driven gtest cases.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace tidewood::test
{

/// The case's index and its text with every run of other characters turned into one underscore,
/// kept short: "3_headless_frames_2".
inline std::string CaseName(std::size_t index, std::string_view text)
{
    std::string name = std::to_string(index) + "_";
    bool gap = true;
    for (char c : text)
    {
        const bool word = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (word)
            name += c;
        else if (!gap)
            name += '_';
        gap = !word;
        if (name.size() > 60)
            break;
    }
    while (name.back() == '_')
        name.pop_back();
    return name;
}

} // namespace tidewood::test
