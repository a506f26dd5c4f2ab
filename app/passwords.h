#pragma once
// The login window's password check lives with the utilities, so that the
// office's tools hash a reset password the same way without any window.
#include "util/passwords.h"
