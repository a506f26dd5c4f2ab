// Account and group look-ups whose entry is larger than the buffer the
// system suggests (a group of many members): the buffer grows until it fits.
#include "platform/accounts_p.h"

#include <gtest/gtest.h>

#include <grp.h>

#include <cstring>

using platform::accounts::kLargestBuffer;
using platform::accounts::withGrowingBuffer;

namespace {

TEST(AccountLookUps, GrowTheBufferUntilTheEntryFits)
{
    // The system's own call, from a buffer of one byte.
    std::vector<char> buffer;
    group entry{};
    group* found = nullptr;
    EXPECT_EQ(withGrowingBuffer(buffer, 1, [&](char* b, std::size_t n) { return ::getgrgid_r(0, &entry, b, n, &found); }), 0);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->gr_name, "root");

    // An entry of 70,000 bytes, as a call that needs that much answers.
    int calls = 0;
    EXPECT_EQ(withGrowingBuffer(buffer, 1024,
                                [&](char* b, std::size_t n) {
                                    ++calls;
                                    if (n < 70000)
                                        return ERANGE;
                                    std::memset(b, 'x', 70000);
                                    return 0;
                                }),
              0);
    EXPECT_GE(buffer.size(), 70000u);
    EXPECT_EQ(calls, 8); // 1 KiB doubled seven times

    // Any other answer is the call's, at once; ERANGE for ever ends at the limit.
    calls = 0;
    EXPECT_EQ(withGrowingBuffer(buffer, 1024, [&](char*, std::size_t) {
        ++calls;
        return EIO;
    }), EIO);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(withGrowingBuffer(buffer, 1024, [](char*, std::size_t) { return ERANGE; }), ERANGE);
    EXPECT_EQ(buffer.size(), kLargestBuffer);
}

} // namespace
