// The digest and the mark on arbitrary texts.
#include "fuzzinput.h"

#include "util/mark.h"
#include "util/vbmd5.h"

#include <algorithm>

using fuzzinput::require;

// Puts one text through the digest and the mark, then holds them against each other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const QString text = fuzzinput::text(data, fuzzinput::kLongText);

    const QString digest = VBMD5().MD5(text);
    require(digest.size() == 32);
    require(std::all_of(digest.cbegin(), digest.cend(),
                        [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }));
    // One message byte per UTF-16 code unit, so CJK text does not lengthen the message.
    require(md5::messageBytes(text).size() == text.size());

    const mark::Grid cells = mark::grid(text);
    // Neighbouring rows share a border value: cell 10 of one row equals cell 0 of the next.
    for (size_t r = 0; r + 1 < cells.size(); ++r)
        require(cells[r][10] == cells[r + 1][0]);
    // Empty text is the exception: its digest still has 32 characters, but its mark is the default
    // grid, not the one drawn from that digest.
    if (text.isEmpty())
        require(cells == mark::Grid{});
    else
        require(cells == mark::gridOfDigest(digest));
    return 0;
}
