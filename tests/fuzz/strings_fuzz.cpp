// The string toolkit on arbitrary texts: every call returns, and the results
// keep the properties their contracts promise.
#include "fuzzinput.h"

#include "util/strings.h"
#include "util/vbstring.h"

#include <QtGlobal>

#include <algorithm>

using fuzzinput::require;

namespace {

bool noSpaceAtTheEnds(const QString& text)
{
    return !text.startsWith(u' ') && !text.endsWith(u' ');
}

// Counts only '0' to '9'. QChar::isDigit would also take the digits of other scripts.
qsizetype asciiDigits(const QString& text)
{
    return std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void replacing(const QString& text, const QString& from, const QString& to)
{
    const QString replaced = strings::replaceAll(text, from, to);
    // QString::replace inserts the replacement around every character when the searched text is
    // empty. The toolkit leaves the text alone instead, so that case cannot be compared with Qt.
    if (from.isEmpty())
        require(replaced == text);
    else
        require(replaced == QString(text).replace(from, to)); // the same left-to-right rule

    const QString deleted = strings::deleteAll(text, from);
    require(deleted.size() <= text.size());
    // Only whole occurrences may disappear: deleting "aa" from "aabaa" removes 4 units, and 4 % 2
    // is 0. The guard also avoids a modulus by zero.
    if (!from.isEmpty())
        require((text.size() - deleted.size()) % from.size() == 0);
}

void pieces(const QString& text, int index, const QString& separator)
{
    const QStringList all = strings::split(text, separator);
    if (!separator.isEmpty())
        require(all.join(separator) == text);
    const QString left = strings::piece(text, index, separator);
    const QString right = strings::pieceFromRight(text, index, separator);
    // Pieces are numbered from 1 at either end. For "a,b,c", index 1 is "a" from the left and "c"
    // from the right; 0, negatives and 4 give empty texts.
    if (index >= 1 && index <= all.size()) {
        require(left == all.at(index - 1));
        require(right == all.at(all.size() - index));
    } else {
        require(left.isEmpty() && right.isEmpty());
    }
}

void fields(const QString& text, int index, const QString& separator)
{
    QString scanned = text;
    const QString field = VBString::instance().SelectStrf(scanned, index, separator);
    require(noSpaceAtTheEnds(field));
    require(field.size() <= text.size() + separator.size() + 4);

    // SelectStrSpace rewrites its argument, hence the copy. Each tab leaves the text one unit
    // longer, so "a\tb" goes from 3 units to 4.
    QString words = text;
    const QString word = VBString::instance().SelectStrSpace(words, index);
    require(!word.contains(u' ') && !word.contains(u'\t'));
    require(!words.contains(u'\t'));
    require(words.size() == text.size() + text.count(u'\t'));
}

void searching(const QString& text, int index, const QString& start, const QString& end)
{
    const QString inner = strings::between(text, start, end);
    require(inner.isEmpty() || text.contains(inner));

    const qsizetype position = strings::occurrencePosition(text, index, start);
    require(position >= 0 && position <= text.size());
    // Positions start at 1 and 0 means not found, so the match begins at position - 1. The second
    // "b" of "abcb" is at 4, and mid(3) starts with it.
    if (position > 0 && !start.isEmpty())
        require(QStringView(text).mid(position - 1).startsWith(start));

    const qsizetype count = strings::occurrenceCount(text, start);
    require(count >= 0 && count <= text.size());
    // QString::count includes overlapping matches, "aa" twice in "aaa", and the toolkit may not
    // count fewer.
    if (!start.isEmpty())
        require(count >= text.count(start));
}

void widths(const QString& text, int count)
{
    const qsizetype width = strings::displayWidth(text);
    const qsizetype trimmed = strings::trimSpaces(text).size();
    // Each unit left after trimming takes one or two columns.
    require(width >= trimmed && width <= 2 * trimmed);

    const QString cut = strings::cutToWidth(text, count);
    require(text.startsWith(cut));
    if (count < 0) {
        require(cut.isEmpty());
        return;
    }
    require(strings::displayWidth(cut) <= count);
    // The cut must be the longest that fits: one more unit has to pass the limit. It can still end
    // a column short when the next unit is two columns wide.
    if (cut.size() < text.size())
        require(strings::displayWidth(text.left(cut.size() + 1)) > count);
}

void digits(const QString& text)
{
    const strings::DigitRun first = strings::firstDigitRun(text);
    require(asciiDigits(first.run) == first.run.size());
    require(text.endsWith(first.rest));
    // A digit at the start of the rest would mean the run stopped early. "a12b3" has to give "12"
    // and "b3".
    if (!first.run.isEmpty() && !first.rest.isEmpty())
        require(asciiDigits(first.rest.left(1)) == 0);
    if (first.run.isEmpty())
        require(first.rest.isEmpty() && asciiDigits(text) == 0);

    QString consumed = text;
    const QStringList runs = VBString::instance().GetNumArray(consumed);
    require(consumed.isEmpty());
    require(asciiDigits(runs.join(QString())) == asciiDigits(text));
    // Together with the check before it, this shows that no digit is lost and nothing else gets
    // in: "a12b3" must yield three characters over all runs.
    require(runs.join(QString()).size() == asciiDigits(text));
}

void characters(int code, qint16 count)
{
    const QString repeated = strings::repeatAnsiCharacter(code, count);
    // The length of one repetition serves as the unit, so the check also holds for a code that
    // yields several code units or none.
    if (count <= 0)
        require(repeated.isEmpty());
    else
        require(repeated.size() == strings::repeatAnsiCharacter(code, 1).size() * count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The order of these draws decides how a saved input is decoded. Adding or moving one gives
    // existing inputs another meaning.
    FuzzedDataProvider data(bytes, size);
    const int index = data.ConsumeIntegralInRange<int>(-2, 40);
    const int count = data.ConsumeIntegralInRange<int>(-2, 200);
    const int code = data.ConsumeIntegralInRange<int>(-40000, 70000);
    const QString separator = fuzzinput::shortText(data);
    const QString other = fuzzinput::shortText(data);
    const QString text = fuzzinput::text(data);

    replacing(text, separator, other);
    pieces(text, index, separator);
    fields(text, index, separator);
    searching(text, index, separator, other);
    widths(text, count);
    digits(text);
    characters(code, static_cast<qint16>(count));
    return 0;
}
