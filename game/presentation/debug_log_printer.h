#pragma once
// An on-screen log for testers: every warning and error the game logs, in red, over the game.
// Plain log messages are left out. Switched on with the game's --debug-overlays (docs/app.md).
//
// Threads: the log feed calls OnLogMessageReceived on whichever thread logged. That call only puts
// the text into a mutex-guarded inbox; the frame step (Update, main thread) takes the inbox and
// only then does the text change, so the drawing pass never reads text being written.
//
// Only the last MaxLines messages are kept, the oldest going first: a phone left running with a
// warning every frame must not grow the buffer until it runs out of memory. The inbox is held to
// the same count between two frames.

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/gui_pass.h"

#include <cstddef>
#include <deque>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace game
{

class DebugLogPrinter final : public platform::Component, public platform::GuiDrawer
{
public:
    TIDEWOOD_COMPONENT(DebugLogPrinter)
    static constexpr std::size_t MaxLines = 300;         ///< messages kept on screen, newest last
    static constexpr std::size_t MaxMessageBytes = 1024; ///< a longer message is cut, ending in "..."
    static constexpr glm::vec4 TextColor{1.0f, 0.0f, 0.0f, 1.0f};

    DebugLogPrinter();

    /// What is drawn: every kept message, each preceded by a line break. Main thread; changes only
    /// in Update.
    const std::string& Text() const { return _logText; }
    /// How many messages `Text` holds [0, MaxLines].
    std::size_t LineCount() const { return _lines.size(); }

    /// The feed's callback; any thread, while enabled. Keeps errors, asserts, warnings and
    /// exceptions for the next frame; the feed has no stack traces to keep.
    void OnLogMessageReceived(platform::LogType type, std::string_view message);

    void Reflect(platform::FieldVisitor& v) override; ///< no tuning; the text as play state, for --dump
    void OnEnable() override;
    void Update() override; ///< takes what arrived since the last frame
    void OnGui(platform::GuiPass& pass) override;

private:
    struct Inbox;

    std::shared_ptr<Inbox> _inbox; ///< shared with the feed's listener, which may outlive this by a call
    std::deque<std::string> _lines;
    std::string _logText;
};

} // namespace game
