/*
 * Passes design events to the analytics service and then raises DesignEventSent with the same id
 * and value; at start it initialises the service, or logs a warning and skips that when no data
 * folder is available.
 */
#include "game/presentation/analytics_integration.h"

#include "platform/core/log.h"
#include "platform/services/analytics.h"
#include "platform/services/persistent_data.h"

namespace game
{

void AnalyticsIntegration::SendEvent(std::string_view eventName, float value)
{
    platform::Analytics::NewDesignEvent(eventName, value);
    DesignEventSent.Raise(eventName, value);
}

void AnalyticsIntegration::Start()
{
    const platform::PersistentDataFolder folder = platform::PersistentData::GetFolder();
    if (!folder.Ok)
    {
        platform::Log::Warning("Analytics off: " + folder.Message);
        return;
    }
    platform::Analytics::Initialize(folder.Folder);
}

} // namespace game
