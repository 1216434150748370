#pragma once
// The signals that ask a desktop process to end (SIGTERM from a service manager or `kill`, SIGINT
// from Ctrl-C, SIGHUP from a closed terminal) become a normal quit: the frame loop ends after the
// frame it is in, the scene goes down as on any quit (so its pending save is made durable) and
// the exit status is 0. Without this, the default action kills the process with up to a second
// of progress still in the save writer.
//
// One scope per run, made before the scene loads; the handlers it replaced come back when it
// goes. The handler only records the signal; everything else happens on the main thread.

namespace platform
{

class QuitSignals
{
public:
    /// Installs the handlers and forgets any earlier request.
    QuitSignals();
    /// Puts back the handlers that were there before.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /// The number of the first quit signal received, 0 while none has come. Any thread.
    static int Received();
    /// The signal's name for the log ("SIGTERM").
    static const char* Name(int signal);
};

} // namespace platform
