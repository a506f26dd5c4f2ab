#include "platform/fontwarmup.h"

#include <fontconfig/fontconfig.h>

namespace platform {

// FcInit loads the default configuration and the caches of its font folders
// and makes them fontconfig's current configuration, the one Qt's font
// database then lists; it does nothing once that is done. A failure is left
// for Qt to meet and report when it lists the fonts.
FontWarmUp::FontWarmUp() : m_thread([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp() { wait(); }

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace platform
