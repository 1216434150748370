#include "platform/services/restart_request.h"

namespace platform
{

namespace
{
bool g_asked = false;
}

void RestartRequest::Ask()
{
    g_asked = true;
}

bool RestartRequest::Asked()
{
    return g_asked;
}

bool RestartRequest::Take()
{
    const bool asked = g_asked;
    g_asked = false;
    return asked;
}

} // namespace platform
