#include "game/presentation/debug_log_printer.h"

#include <mutex>
#include <utility>
#include <vector>

namespace game
{

struct DebugLogPrinter::Inbox
{
    std::mutex Mutex;
    std::deque<std::string> Messages; ///< arrived since the last frame, oldest first [<= MaxLines]

    void Put(platform::LogType type, std::string_view message)
    {
        if (type == platform::LogType::Log)
            return;
        std::string text(message.substr(0, MaxMessageBytes));
        if (message.size() > MaxMessageBytes)
        {
            // Cut on a character boundary: half a UTF-8 sequence would show as garbage.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
                text.pop_back();
            text += "...";
        }
        std::lock_guard lock(Mutex);
        Messages.push_back(std::move(text));
        if (Messages.size() > MaxLines)
            Messages.pop_front();
    }
};

DebugLogPrinter::DebugLogPrinter() : _inbox(std::make_shared<Inbox>()) {}

void DebugLogPrinter::Reflect(platform::FieldVisitor& v)
{
    State(v, "Text", _logText);
}

void DebugLogPrinter::OnLogMessageReceived(platform::LogType type, std::string_view message)
{
    _inbox->Put(type, message);
}

void DebugLogPrinter::OnEnable()
{
    // The listener holds the inbox, not this component: the feed may be delivering on another
    // thread while the component goes.
    KeepWhileEnabled(platform::Log::Listen([inbox = _inbox](platform::LogType type, std::string_view message)
                                           { inbox->Put(type, message); }));
}

void DebugLogPrinter::Update()
{
    std::deque<std::string> arrived;
    {
        std::lock_guard lock(_inbox->Mutex);
        arrived.swap(_inbox->Messages);
    }
    if (arrived.empty())
        return;
    for (std::string& message : arrived)
        _lines.push_back(std::move(message));
    while (_lines.size() > MaxLines)
        _lines.pop_front();
    _logText.clear();
    for (const std::string& line : _lines)
    {
        _logText += '\n';
        _logText += line;
    }
}

void DebugLogPrinter::OnGui(platform::GuiPass& pass)
{
    pass.Label(_logText, TextColor);
}

} // namespace game
