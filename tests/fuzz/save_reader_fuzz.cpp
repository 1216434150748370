// libFuzzer target for the save reader. The first two bytes choose the scene (producers, sites);
// the rest is the file. Beyond not crashing, every result must be shaped for the scene, a damaged
// file must give the default record, and a record that was read must survive a write and re-read.

#include "game/data/save_data.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t producers = data[0] % 16;
    std::vector<std::uint16_t> wood(data[1] % 16);
    for (std::size_t i = 0; i < wood.size(); ++i)
        wood[i] = static_cast<std::uint16_t>(i * 37);
    const std::span<const std::uint8_t> file(data + 2, size - 2);

    const game::SaveReadResult read = game::ParseSaveData(file, producers, wood, "fuzz");
    if (read.Data.ResourceProducerUpgradeStates.size() != producers ||
        read.Data.BuildingSiteStates.size() != wood.size())
        __builtin_trap();
    if (read.Status == game::SaveReadStatus::Damaged)
    {
        if (read.Data != game::MakeDefaultSaveData(producers, wood))
            __builtin_trap();
        return 0;
    }
    const game::SaveReadResult again =
        game::ParseSaveData(game::SerializeSaveData(read.Data), producers, wood, "fuzz");
    if (again.Status != game::SaveReadStatus::Read || again.Data != read.Data)
        __builtin_trap();
    return 0;
}
