#pragma once
// The words design event ids are made of: the enumerations' names in lower case, letter for
// letter ("purchase:barrista:speed_upgrade", "built:housebeach", "purchase:helper:forest").

#include "platform/core/fields.h"

#include <cctype>
#include <string>

namespace game
{

/// `value`'s name as design event ids write it: its enumeration name in lower case.
template <class E> std::string DesignWord(E value)
{
    std::string word(platform::EnumName(value));
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

} // namespace game
