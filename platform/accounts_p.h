#pragma once
// Private to the account look-ups (for the tests): the reentrant calls'
// buffer, grown while an entry does not fit.

#include <cerrno>
#include <cstddef>
#include <vector>

namespace platform::accounts {

// The most a buffer grows to: no account or group entry is larger.
constexpr std::size_t kLargestBuffer = std::size_t(1) << 24;

// Calls call(buffer, size) as getpwnam_r and kin are called, first with
// `initial` bytes, doubling them while the call answers ERANGE (a group of
// many members does not fit the size the system suggests). Returns what the
// last call returned: 0 when it ran (found or not), else its error.
template <typename Call>
int withGrowingBuffer(std::vector<char>& buffer, std::size_t initial, Call call)
{
    buffer.resize(initial > 0 ? initial : 1);
    for (;;) {
        const int rc = call(buffer.data(), buffer.size());
        if (rc != ERANGE || buffer.size() >= kLargestBuffer)
            return rc;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform::accounts
