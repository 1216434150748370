/*
 * Finds a volume's place through the tag table: the first row whose tag matches names the
 * component type to look for.
 */
#include "game/core/player_place.h"

#include "game/data/trigger_tags.h"
#include "platform/core/game_object.h"

namespace game
{

PlayerPlace* PlayerPlace::Of(platform::GameObject& volume)
{
    for (const TriggerTag& row : TriggerTags::All)
    {
        if (!volume.CompareTag(row.Tag))
            continue;
        for (platform::Component* component : volume.GetComponents<platform::Component>())
            if (component->GetTypeName() == row.Component)
                return dynamic_cast<PlayerPlace*>(component);
        // A matched tag settles the search; later rows are not tried.
        return nullptr;
    }
    return nullptr;
}

} // namespace game
