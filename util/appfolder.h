#pragma once
// The application folder: where the configuration file ("\Model\Config.ini")
// and the temporary folder ("\Model\Temp") live below.
//
// It is the folder of the running executable unless the option "--app-dir DIR"
// or the environment variable QUENMOOR_APP_DIR names another; the option wins
// over the variable. A relative DIR is taken against the current folder at the
// time of the choice.

#include <QString>
#include <QStringList>

namespace appfolder {

// Makes the choice from the process arguments ("--app-dir DIR" or
// "--app-dir=DIR"; the last one counts). Returns false when "--app-dir" stands
// last without a value or with an empty one; the choice then goes on as if the
// option were absent. Without a call the first use of path() chooses from the
// environment and the executable alone.
bool initialise(const QStringList& arguments);

// The folder in system form without a trailing backslash: "/work/demo" gives
// "\work\demo"; the root folder gives the empty text, so that appending
// "\Model\Config.ini" still names the right file.
QString path();

// The same folder as an absolute, cleaned native path ("/work/demo").
QString nativePath();

} // namespace appfolder
