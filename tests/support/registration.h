#pragma once

namespace tidewood::test
{
/// Registers every engine and game component and asset type, as the app does before loading.
void RegisterAllTypes();
} // namespace tidewood::test
