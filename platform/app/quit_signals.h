#pragma once
// The signals that ask a desktop process to end (SIGTERM from a service manager or `kill`, SIGINT
// from Ctrl-C, SIGHUP from a closed terminal) become a normal quit: the frame loop ends after the
// frame it is in, the scene goes down as on any quit (so its pending save is made durable) and
// the exit status is 0. Without this, the default action kills the process with up to a second
// of progress still in the save writer.
//
// One scope per run, made before the scene loads; the handlers it replaced come back when it
// goes. The handler only records the signal; the frame loop sees it between frames.
//
// Outside the frame loop nobody looks between frames: while the scene loads, while a read or a
// write is stuck, while the outputs are written after the last frame. So a watcher thread of the
// scope ends the process itself when a signal has gone unseen (`Received` not called since) for
// `UnseenQuitWait`: it logs why, makes every save still waiting in a writer durable
// (BackgroundWriter::FlushAll) and exits with `SetStatusIfCutShort`'s status, 0 unless set.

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

    /// How long a signal may go unseen before the watcher ends the process. Longer than any frame
    /// (a window in the background looks every 100 ms), short enough to be a prompt quit.
    static constexpr int UnseenQuitWaitMs = 1000;

    /// The number of the first quit signal received, 0 while none has come. Any thread. Once it
    /// has returned a signal the caller owns the quit, and the watcher leaves it alone.
    static int Received();
    /// The exit status of a run the watcher ends: 1 where the run was asked for outputs (a dump,
    /// a report, a screenshot) that it then cannot write, else 0 (a normal quit).
    static void SetStatusIfCutShort(int status);
    /// The signal's name for the log ("SIGTERM").
    static const char* Name(int signal);
};

} // namespace platform
