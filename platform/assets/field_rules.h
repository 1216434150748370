#pragma once
// The rules a Reflect declares beside its fields (limits, needs of references; fields.h), checked
// against the values an object holds once its file is loaded and its references resolved.
// Internal to the asset loader.

#include "platform/assets/registry.h"
#include "platform/core/fields.h"

namespace platform::content
{

/// The first declared rule `c` breaks, naming the field as Reflect does ("HouseData[2].Capacity").
ContentProblem CheckDeclaredRules(Component& c);
/// The same for a data asset.
ContentProblem CheckDeclaredRules(DataAsset& asset);

} // namespace platform::content
