#include "platform/fontwarmup.h"

#include "platform/fontwarmup_p.h"

namespace platform {

namespace fontwarmup {

FcConfig* loadDefaultConfiguration()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    if (FcConfigParseAndLoad(config, nullptr, FcTrue)) {
        // Without a cache folder FcInit would add its defaults; leave that to it.
        FcStrList* cacheDirs = FcConfigGetCacheDirs(config);
        const bool namesCacheDirs = cacheDirs && FcStrListNext(cacheDirs);
        FcStrListDone(cacheDirs);
        if (namesCacheDirs && FcConfigBuildFonts(config))
            return config;
    }
    FcConfigDestroy(config);
    return nullptr;
}

} // namespace fontwarmup

namespace {

// Makes the configuration current before anything else in the process asks
// fontconfig for one; Qt's FcInit then finds it and does nothing.
void loadFontconfig()
{
    if (FcConfig* config = fontwarmup::loadDefaultConfiguration()) {
        FcConfigSetCurrent(config); // takes a reference of its own
        FcConfigDestroy(config);
        return;
    }
    FcInit();
}

} // namespace

FontWarmUp::FontWarmUp() : m_thread(loadFontconfig) {}

FontWarmUp::~FontWarmUp() { wait(); }

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void FontWarmUp::release()
{
    wait();
    FcFini();
}

} // namespace platform
