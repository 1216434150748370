/*
 * Holds at most one pending restart in two file-level variables: Ask overwrites them, Asked only
 * looks, and Take reads and clears both.
 */
#include "platform/services/restart_request.h"

namespace platform
{

namespace
{
bool g_asked = false;
std::function<void()> g_betweenScenes;
} // namespace

void RestartRequest::Ask(std::function<void()> betweenScenes)
{
    g_asked = true;
    g_betweenScenes = std::move(betweenScenes);
}

bool RestartRequest::Asked()
{
    return g_asked;
}

bool RestartRequest::Take(std::function<void()>* betweenScenes)
{
    const bool asked = g_asked;
    g_asked = false;
    if (betweenScenes)
        *betweenScenes = std::move(g_betweenScenes);
    // Also drops the step when the caller passed no pointer to receive it.
    g_betweenScenes = nullptr;
    return asked;
}

} // namespace platform
