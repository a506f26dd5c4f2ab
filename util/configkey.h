#pragma once
// ConfigKey: the key under which the configuration file's lines are enciphered
// and deciphered.

#include <QString>

// The value of QUENMOOR_CONFIG_KEY; "QZRVT" when the variable is unset or empty.
QString configKey();
