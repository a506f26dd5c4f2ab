#pragma once
// How the font warm-up loads fontconfig's configuration (for the tests).

#include <fontconfig/fontconfig.h>

namespace platform::fontwarmup {

// The default configuration (FONTCONFIG_FILE, else fonts.conf with all it
// includes) with its fonts, loaded as FcInit would load it, less FcInit's
// parse of the folder of configuration templates that only describes the
// available files to fc-conflist and changes no rule. Null when the file
// cannot be loaded or names no cache folder; FcInit's own fallbacks then
// apply. The caller owns the reference.
FcConfig* loadDefaultConfiguration();

} // namespace platform::fontwarmup
