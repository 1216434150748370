#pragma once
// The save record shaped for the shipped main scene: one station entry per child of each zone's
// Stations and one plot entry per child of its Sites (zone by zone, as the scene places the zones'
// prefabs under /World), each missing its RequiredWood, read from the
// scene file itself, so a new station, plot or wood count needs no change in the tests that write
// or compare whole save files.

#include "game/data/save_data.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tidewood::test
{

struct MainSceneShape
{
    std::size_t Stations = 0;                ///< entries of ResourceProducerUpgradeStates
    std::vector<std::uint16_t> RequiredWood; ///< per plot, in save order
    /// Offset in the save file of station `i`'s two level bytes and of plot `i`'s four bytes.
    std::size_t StationByte(std::size_t i) const { return 21 + 2 * i; }
    std::size_t SiteByte(std::size_t i) const { return 22 + 2 * Stations + 4 * i; }
};

/// Read once from assets/scenes/main.scene.json (and the prefabs its zones and plots come from).
const MainSceneShape& ShippedSceneShape();
/// The first-run record of the shipped scene (MakeDefaultSaveData with its shape).
game::SaveData MainSceneDefaultRecord();

} // namespace tidewood::test
