#pragma once
// The first text a process measures makes fontconfig read its configuration
// (some fifty files on Debian) and its font caches, about a fifth of the work
// of showing the login window. A FontWarmUp does that on a thread of its own
// from the start of the run, while the rest of the start-up goes on, and
// leaves out the half of it that no rule depends on (fontwarmup_p.h). Start it
// before anything else in the process uses fontconfig.

#include <thread>

namespace platform {

class FontWarmUp {
public:
    // Starts the thread at once.
    FontWarmUp();
    // Waits for the thread, if wait() has not.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Returns once fontconfig is ready. Call it before the first text is
    // measured or drawn: fontconfig entered from two threads at once would
    // read everything twice. Calling it again returns at once.
    void wait();

    // Waits, then gives back everything fontconfig loaded, for a run that
    // ends before any text is measured (an answer to --help or --version):
    // nothing else will release it.
    void release();

private:
    std::thread m_thread;
};

} // namespace platform
