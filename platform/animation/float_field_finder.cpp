/*
 * Splits a property name into a field name and an optional channel, then, while a component's
 * declaration is visited, keeps the address of the first field that fits both.
 */
#include "platform/animation/float_field_finder.h"

namespace platform
{
namespace
{
int ChannelIndex(char c)
{
    switch (c)
    {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}
} // namespace

FloatFieldFinder::FloatFieldFinder(std::string_view property)
{
    const auto dot = property.rfind('.');
    // Only a single channel letter after the last dot is split off: "Tint.a" gives field "Tint"
    // and channel 3, while "Tint.alpha" stays whole as a field name.
    if (dot != std::string_view::npos && dot + 2 == property.size() && ChannelIndex(property.back()) >= 0)
    {
        _field = std::string(property.substr(0, dot));
        _channel = ChannelIndex(property.back());
    }
    else
    {
        _field = std::string(property);
    }
}

void FloatFieldFinder::Value(std::string_view name, float& v)
{
    if (_found || name != _field)
        return;
    if (_channel < 0)
        _found = &v;
    else
        _otherType = true;
}

void FloatFieldFinder::Vector(std::string_view name, float* first, int size)
{
    if (_found || name != _field)
        return;
    // A vector named without a channel, or with one beyond its size (z on a vec2), counts as a
    // type mismatch.
    if (_channel >= 0 && _channel < size)
        _found = first + _channel;
    else
        _otherType = true;
}

void FloatFieldFinder::Other(std::string_view name)
{
    if (!_found && name == _field)
        _otherType = true;
}

} // namespace platform
