#pragma once
// The root of everything that lives in a scene: an identity number unique in the process.

#include <cstdint>

namespace platform
{

class Object
{
public:
    Object();
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique among all objects and components made by this process; never reused, never 0.
    std::int32_t InstanceId() const { return _instanceId; }

private:
    std::int32_t _instanceId;
};

} // namespace platform
