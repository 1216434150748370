#pragma once
// Recorded input: what the scene is handed each frame (pointer, screen size, frame time), written
// as one JSON object per line so that a session played by hand can be replayed exactly.
//
//   {"frame":1,"dt":0.016666668,"down":true,"x":270,"y":700,"width":540,"height":960}
//
// "frame" counts from 1 without gaps. Numbers are written in the shortest form that reads back
// to the same 32-bit float, and read back as 32-bit floats, so a replayed frame time is the
// recorded one to the bit. "width" and "height" (the window size, window pixels) may be left out
// of hand-written files; the run's window size is used then.

#include "platform/core/input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class Scene;

/// Everything the app hands the scene for one frame.
struct FrameInput
{
    float Dt = 0.0f;            ///< unscaled frame time, seconds (0, 1/3]
    PointerSample Pointer;      ///< window pixels, origin top left
    glm::vec2 ScreenSize{0.0f}; ///< window pixels; 0 where a replay did not record it

    /// Queues the pointer and sets the screen size for the next `Scene::Tick`.
    void ApplyTo(Scene& scene) const;
};

/// One line of a record file, without the line break.
std::string FormatFrameRecord(std::int64_t frame, const FrameInput& input);

struct [[nodiscard]] ReplayStatus
{
    std::string Error; ///< "file:line: what is wrong"; empty on success
    bool Ok() const { return Error.empty(); }
};

/// What a replay may hold, so that a wrong file (`/dev/zero`, a log, a disk image) is refused with a
/// located error instead of being read until memory runs out. A written line is under 120 bytes,
/// so the default file size holds over half a million frames, more than two hours at 60 fps.
struct ReplayLimits
{
    static constexpr std::size_t DefaultMaxLineBytes = 4096;
    static constexpr std::uint64_t DefaultMaxFileBytes = std::uint64_t(64) << 20;

    std::size_t MaxLineBytes = DefaultMaxLineBytes;   ///< per line, without its line break
    std::uint64_t MaxFileBytes = DefaultMaxFileBytes; ///< the whole file, line breaks included
};

/// Parses record text. `fileName` only labels messages. Blank lines are skipped; a file with no
/// frame is an error, and so is a line or a text past `limits` ("file:line: ...", the line being
/// the one where the limit was crossed).
ReplayStatus ParseReplay(std::string_view text, std::string_view fileName, std::vector<FrameInput>& out,
                         const ReplayLimits& limits = {});
/// Reads and parses a record file, in pieces: never more than `limits` allow is held in memory, so
/// an endless or huge input stops at the limit.
ReplayStatus ReadReplay(const std::filesystem::path& path, std::vector<FrameInput>& out,
                        const ReplayLimits& limits = {});

/// Writes a record file as the frames run. Each line is flushed at once, so a session that dies
/// still leaves every frame it ran.
class InputRecorder
{
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates or truncates the file. False (with `error` set) when it cannot be opened.
    [[nodiscard]] bool Open(const std::filesystem::path& path, std::string& error);
    bool IsOpen() const { return _file != nullptr; }
    /// Appends one frame; a no-op when not open.
    void Write(std::int64_t frame, const FrameInput& input);
    /// Closes the file; false when any write failed (disk full, removed folder).
    [[nodiscard]] bool Close();

private:
    std::FILE* _file = nullptr;
    bool _failed = false;
};

} // namespace platform
