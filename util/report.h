#pragma once
// Where the toolkit's own failure messages go (for instance CreateDir's box).
// Start-up points it at the message-box seam; by default it writes to stderr.

#include <QString>
#include <functional>

namespace report {

using Reporter = std::function<void(const QString& text)>;

// Shows a failure description with an OK button and the default title.
void failure(const QString& text);
// Installs the reporter; an empty one restores the default. Returns the previous one.
Reporter setReporter(Reporter r);

} // namespace report
