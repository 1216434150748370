/*
 * Converts frame inputs to JSON lines and back. ParseReplay and ReadReplay both push text through
 * a ReplayReader, which rebuilds lines from whatever pieces arrive, has ParseLine check each one
 * and keeps the first error. Its Finish must follow the last Feed, because only then is a final
 * line without a break parsed and a partial result dropped. InputRecorder writes the same format
 * and remembers a failed write until Close reports it.
 */
#include "platform/app/input_record.h"

#include "platform/app/command_line.h"
#include "platform/core/file_read.h"
#include "platform/core/scene.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <map>
#include <nlohmann/json.hpp>

namespace platform
{
namespace
{

// Numbers parse straight to float (strtof), never through double, so that the shortest text of a
// float reads back as that float.
using RecordJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

std::string Describe(const RecordJson& value)
{
    // Up to 40 characters are shown whole; a longer value keeps its first 37 plus three dots, so
    // the quoted text never exceeds 40.
    std::string text = value.dump();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

/// Error text for one line, or empty when the line is a good record of frame `expectedFrame`.
std::string ParseLine(std::string_view line, std::int64_t expectedFrame, FrameInput& out)
{
    RecordJson record;
    try
    {
        record = RecordJson::parse(line);
    }
    catch (const RecordJson::exception& e)
    {
        // nlohmann prefixes its own error id; the player needs only the text after it.
        std::string what = e.what();
        if (const std::size_t bracket = what.find("] "); bracket != std::string::npos)
            what = what.substr(bracket + 2);
        return "malformed JSON: " + what;
    }
    if (!record.is_object())
        return "each line must be one JSON object";

    // Strict about names because width and height are optional: a misspelled one would otherwise
    // be ignored. This runs before the required fields are checked, so the message names the wrong
    // key.
    for (auto it = record.begin(); it != record.end(); ++it)
    {
        const std::string& key = it.key();
        if (key != "frame" && key != "dt" && key != "down" && key != "x" && key != "y" && key != "width" &&
            key != "height")
            return fmt::format("unknown field \"{}\"", key);
    }

    // Returns error text, or empty once `value` is set. Since fields are stored as they are
    // checked, `out` can be half filled when ParseLine fails; EndLine discards it in that case.
    auto number = [&](const char* key, float& value) -> std::string
    {
        if (!record.contains(key))
            return fmt::format("missing field \"{}\"", key);
        const RecordJson& v = record[key];
        if (!v.is_number())
            return fmt::format("\"{}\" must be a number, got {}", key, Describe(v));
        value = v.get<float>();
        if (!std::isfinite(value))
            return fmt::format("\"{}\" must be a finite number, got {}", key, Describe(v));
        return {};
    };

    if (!record.contains("frame"))
        return "missing field \"frame\"";
    const RecordJson& frame = record["frame"];
    // Tests how the number was written, not its value: 1 passes, while 1.0 parses as a float and
    // is refused.
    if (!frame.is_number_integer())
        return fmt::format("\"frame\" must be a whole number, got {}", Describe(frame));
    if (frame.get<std::int64_t>() != expectedFrame)
        return fmt::format("\"frame\" must be {} (frames count from 1 without gaps), got {}", expectedFrame,
                           Describe(frame));

    if (std::string e = number("dt", out.Dt); !e.empty())
        return e;
    if (out.Dt <= 0.0f || out.Dt > AppOptions::MaxDt)
        return fmt::format("\"dt\" must be greater than 0 and at most 1/3 s, got {}", Describe(record["dt"]));

    if (!record.contains("down"))
        return "missing field \"down\"";
    if (!record["down"].is_boolean())
        return fmt::format("\"down\" must be true or false, got {}", Describe(record["down"]));
    out.Pointer.Down = record["down"].get<bool>();
    if (std::string e = number("x", out.Pointer.Position.x); !e.empty())
        return e;
    if (std::string e = number("y", out.Pointer.Position.y); !e.empty())
        return e;

    const bool hasWidth = record.contains("width");
    if (hasWidth != record.contains("height"))
        return "\"width\" and \"height\" go together";
    // Zero marks a size that was not recorded. ApplyTo then leaves the scene's size alone.
    out.ScreenSize = glm::vec2(0.0f);
    if (hasWidth)
    {
        if (std::string e = number("width", out.ScreenSize.x); !e.empty())
            return e;
        if (std::string e = number("height", out.ScreenSize.y); !e.empty())
            return e;
        // Refusing an explicit 0 keeps that value free to mean "not recorded".
        if (out.ScreenSize.x < 1.0f || out.ScreenSize.y < 1.0f)
            return "\"width\" and \"height\" must be at least 1 pixel";
    }
    return {};
}

/// Splits record text into lines as it arrives and parses each, holding at most one line.
class ReplayReader
{
public:
    ReplayReader(std::string_view fileName, std::vector<FrameInput>& out, const ReplayLimits& limits)
        : _fileName(fileName), _out(out), _limits(limits)
    {
        // The size of `_out` also gives the next expected frame number, so leftovers from the
        // caller would make the first record fail.
        _out.clear();
    }

    bool Failed() const { return !_error.empty(); }

    void Feed(std::string_view bytes)
    {
        if (Failed())
            return;
        // Only the bytes within the file limit are looked at; the first one past it is the error.
        const std::uint64_t room = _limits.MaxFileBytes - _bytesSeen;
        // `room` cannot wrap below zero, because `bytes` is cut to it before being counted. With a
        // limit of 10 and 8 bytes seen, a piece of 5 is cut to 2 and marked as overflowing.
        const bool overflow = bytes.size() > room;
        if (overflow)
            bytes = bytes.substr(0, static_cast<std::size_t>(room));
        _bytesSeen += bytes.size();
        while (!Failed())
        {
            const std::size_t end = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, end);
            // Checked before appending, so `_line` never grows past the limit even when one line
            // spans many pieces. A line of exactly the limit is accepted, and a carriage return
            // counts towards it.
            if (_line.size() + piece.size() > _limits.MaxLineBytes)
            {
                Fail(_lineNumber + 1, fmt::format("longer than {} bytes, the most a replay line may hold",
                                                  _limits.MaxLineBytes));
                return;
            }
            _line.append(piece);
            // No break in the rest of this piece: the text stays in `_line` for the next Feed or
            // for Finish to complete.
            if (end == std::string_view::npos)
                break;
            bytes.remove_prefix(end + 1);
            EndLine();
        }
        // Reported only after the lines inside the limit were parsed, so a bad line among them is
        // the error the caller gets.
        if (overflow && !Failed())
            Fail(_lineNumber + 1, fmt::format("the file is larger than {} bytes, the most a replay may hold",
                                              _limits.MaxFileBytes));
    }

    ReplayStatus Finish()
    {
        // The last line may lack a line break, so whatever is still held counts as a line.
        if (!Failed() && !_line.empty())
            EndLine();
        if (Failed())
        {
            // Frames parsed before the error are dropped, so a failed Finish never leaves a
            // partial replay behind.
            _out.clear();
            return {_error};
        }
        if (_out.empty())
            return {fmt::format("{}: holds no frames", _fileName)};
        return {};
    }

private:
    void EndLine()
    {
        ++_lineNumber;
        const std::string_view line = _line;
        if (line.find_first_not_of(" \t\r") != std::string_view::npos)
        {
            FrameInput input;
            if (std::string error = ParseLine(line, static_cast<std::int64_t>(_out.size()) + 1, input);
                !error.empty())
                Fail(_lineNumber, error);
            else
                _out.push_back(input);
        }
        // Must come after parsing, since `line` is a view into this buffer.
        _line.clear();
    }

    void Fail(std::size_t lineNumber, std::string_view what)
    {
        _error = fmt::format("{}:{}: {}", _fileName, lineNumber, what);
    }

    std::string _fileName;
    std::vector<FrameInput>& _out;
    ReplayLimits _limits;
    std::string _line;           ///< the line being read, without its line break
    std::size_t _lineNumber = 0; ///< lines completed so far
    std::uint64_t _bytesSeen = 0;
    std::string _error;
};

} // namespace

void FrameInput::ApplyTo(Scene& scene) const
{
    if (ScreenSize.x > 0.0f && ScreenSize.y > 0.0f)
        scene.GetInput().ScreenSize = ScreenSize;
    scene.QueuePointer(Pointer);
}

// Every field is written, including the optional size. fmt prints the bool as true or false, which
// are the JSON literals ParseLine expects.
std::string FormatFrameRecord(std::int64_t frame, const FrameInput& input)
{
    // fmt's "{}" for float is the shortest text that reads back to the same float.
    return fmt::format(R"({{"frame":{},"dt":{},"down":{},"x":{},"y":{},"width":{},"height":{}}})", frame,
                       input.Dt, input.Pointer.Down, input.Pointer.Position.x, input.Pointer.Position.y,
                       input.ScreenSize.x, input.ScreenSize.y);
}

ReplayStatus ParseReplay(std::string_view text, std::string_view fileName, std::vector<FrameInput>& out,
                         const ReplayLimits& limits)
{
    ReplayReader reader(fileName, out, limits);
    reader.Feed(text);
    return reader.Finish();
}

ReplayStatus ReadReplay(const std::filesystem::path& path, std::vector<FrameInput>& out,
                        const ReplayLimits& limits)
{
    out.clear();
    ReplayReader reader(path.string(), out, limits);
    // The callback returns false once the reader has failed; the reader keeps that error for
    // Finish to return.
    const FileRead read = ReadBoundedFileInPieces(path, {"replay file", limits.MaxFileBytes}, 64 * 1024,
                                                  [&](std::string_view piece)
                                                  {
                                                      reader.Feed(piece);
                                                      return !reader.Failed();
                                                  });
    // A read error takes precedence over anything the reader found in the pieces it was fed.
    if (!read.Ok())
        return {"cannot read the replay file: " + read.Message};
    return reader.Finish();
}

InputRecorder::~InputRecorder()
{
    // Closes a file left open, but has no way to report a failure; call Close to learn the result.
    if (_file)
        std::fclose(_file);
}

bool InputRecorder::Open(const std::filesystem::path& path, std::string& error)
{
    // Opening again ends the previous recording and forgets its failures, so call Close first if
    // its result matters.
    if (_file)
        std::fclose(_file);
    _failed = false;
    // Binary mode keeps each line break a single byte on platforms that would translate it.
    _file = std::fopen(path.c_str(), "wb");
    if (!_file)
    {
        error = fmt::format("{}: cannot write the record file: {}", path.string(), std::strerror(errno));
        return false;
    }
    return true;
}

void InputRecorder::Write(std::int64_t frame, const FrameInput& input)
{
    if (!_file)
        return;
    const std::string line = FormatFrameRecord(frame, input) + "\n";
    // The flag is sticky: later frames are still attempted, but one success does not hide an
    // earlier loss.
    if (std::fwrite(line.data(), 1, line.size(), _file) != line.size() || std::fflush(_file) != 0)
        _failed = true;
}

bool InputRecorder::Close()
{
    // Closing again, or without a file, touches nothing and repeats the stored result.
    if (!_file)
        return !_failed;
    if (std::fclose(_file) != 0)
        _failed = true;
    // Cleared even when fclose failed, because the stream is gone either way and the destructor
    // must not close it twice.
    _file = nullptr;
    return !_failed;
}

} // namespace platform
