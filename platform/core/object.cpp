/*
 * Numbers objects from one shared atomic counter.
 */
#include "platform/core/object.h"

#include <atomic>

namespace platform
{
namespace
{
std::atomic<std::int32_t> g_nextInstanceId{0};
}

// Pre-increment makes the first id 1, not 0.
Object::Object() : _instanceId(++g_nextInstanceId) {}

} // namespace platform
