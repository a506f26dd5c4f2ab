#pragma once
// Qt's own texts (the buttons of message boxes and of the file dialog) in
// Simplified Chinese, whatever the system's locale.

namespace qttranslations {

// Installs Qt's Chinese catalogue into the running application once. False
// when the catalogue is not installed on this machine (Qt's English texts then
// stay).
bool install();

} // namespace qttranslations
