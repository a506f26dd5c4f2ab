#include "util/strings.h"

#include "util/codepage.h"

#include <QMetaType>

#include <algorithm>
#include <stdexcept>

namespace strings {
namespace {

constexpr QChar kSpace = u' ';
constexpr QChar kTab = u'\t';

// The sentinel that closes the field scanner's text; it is never a field itself.
const QString kSentinel = QStringLiteral(" end");

// The text without its leading and trailing spaces (tabs stay).
QStringView withoutOuterSpaces(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == kSpace)
        ++first;
    while (last > first && text.at(last - 1) == kSpace)
        --last;
    return text.sliced(first, last - first);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Steps 2 and 3 of the field scanner on an already closed text.
FieldScan scanFields(QString text, int index, const QString& separator)
{
    for (int counter = 1;; ++counter) {
        const qsizetype p = find(text, separator);
        if (p == 0)
            return {QString(), text};
        if (counter == index)
            return {trimSpaces(QStringView(text).left(p - 1)), text};
        qsizetype next = p; // 0-based index of the character one after p
        while (next < text.size() && text.at(next) == kSpace)
            ++next;
        text = text.mid(next);
    }
}

} // namespace

QString trimSpaces(QStringView text)
{
    return withoutOuterSpaces(text).toString();
}

qsizetype find(QStringView text, QStringView what)
{
    if (text.isEmpty())
        return 0;
    return text.indexOf(what, 0, Qt::CaseSensitive) + 1;
}

QStringList split(const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString replaceAll(const QString& value, const QString& from, const QString& to)
{
    if (value.size() > kMaxReplaceLength)
        throw std::overflow_error("Overflow: the text to replace in is longer than 32767 characters");
    if (from.isEmpty())
        return value;
    QString result;
    qsizetype done = 0;
    for (qsizetype at = value.indexOf(from); at >= 0; at = value.indexOf(from, done)) {
        result += QStringView(value).mid(done, at - done);
        result += to;
        done = at + from.size();
    }
    result += QStringView(value).mid(done);
    return result;
}

QString deleteAll(const QString& text, const QString& piece)
{
    if (piece.isEmpty())
        return text;
    // Everything before the scan position is final; the rest is still scanned.
    QString done;
    QStringView rest(text);
    while (done.size() < text.size() && !rest.isEmpty()) {
        if (rest.startsWith(piece))
            rest = rest.mid(piece.size());
        else {
            done += rest.front();
            rest = rest.mid(1);
        }
    }
    done += rest;
    return done;
}

QString piece(const QString& text, int index, const QString& separator)
{
    const QStringList pieces = split(text, separator);
    if (index < 1 || index > pieces.size())
        return {};
    return pieces.at(index - 1);
}

QString pieceFromRight(const QString& text, int index, const QString& separator)
{
    const QStringList pieces = split(text, separator);
    if (index < 1 || index > pieces.size())
        return {};
    return pieces.at(pieces.size() - index);
}

FieldScan field(const QString& text, int index, const QString& separator)
{
    return scanFields(trimSpaces(text) + separator + kSentinel, index, separator);
}

QString tabsToSpaces(const QString& text)
{
    QString result = text;
    return result.replace(kTab, QStringLiteral("  "));
}

QString word(const QString& text, int index)
{
    return scanFields(trimSpaces(text) + kSentinel, index, QStringLiteral(" ")).field;
}

QString between(const QString& text, const QString& startMarker, const QString& endMarker)
{
    const qsizetype start = find(text, startMarker);
    const qsizetype end = find(text, endMarker);
    if (start == 0 || start >= end)
        return {};
    const qsizetype from = start + startMarker.size(); // position just after the start marker
    if (end < from)
        return {};
    return text.mid(from - 1, end - from);
}

qsizetype occurrencePosition(const QString& text, int index, const QString& what)
{
    if (index < 1)
        return 0;
    QStringView rest(text);
    qsizetype total = 0;
    for (int count = 1;; ++count) {
        const qsizetype p = find(rest, what);
        if (p == 0)
            return 0;
        total += p;
        if (count == index)
            return total;
        rest = rest.mid(p);
    }
}

qsizetype occurrenceCount(const QString& text, const QString& what)
{
    if (what.isEmpty())
        return text.size();
    QString rest = text;
    qsizetype count = 0;
    // A removal can only form a new occurrence that spans the removal point, so
    // the next search may start what.size() - 1 characters before it.
    for (qsizetype at = rest.indexOf(what); at >= 0;
         at = rest.indexOf(what, std::max<qsizetype>(0, at - what.size() + 1))) {
        rest.remove(at, 1);
        ++count;
    }
    return count;
}

bool isDoubleWidth(QChar c)
{
    return codepage::ansiCode(c) < 0;
}

qsizetype displayWidth(QStringView text)
{
    const QStringView trimmed = withoutOuterSpaces(text);
    return trimmed.size() + codepage::doubleByteCount(trimmed);
}

QString cutToWidth(const QString& text, qsizetype width)
{
    if (width < 0)
        return {};
    // A prefix is measured trimmed: leading spaces weigh nothing and spaces
    // inside count once a later non-space character closes them in.
    qsizetype used = 0;
    qsizetype openSpaces = 0;
    bool started = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == kSpace) {
            if (started)
                ++openSpaces;
            continue;
        }
        const qsizetype next = used + openSpaces + (isDoubleWidth(c) ? 2 : 1);
        if (next > width)
            return text.left(i);
        used = next;
        openSpaces = 0;
        started = true;
    }
    return text;
}

DigitRun firstDigitRun(const QString& text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), isAsciiDigit);
    if (first == text.cend())
        return {};
    const auto end = std::find_if_not(first, text.cend(), isAsciiDigit);
    const qsizetype start = first - text.cbegin();
    const qsizetype stop = end - text.cbegin();
    return {text.mid(start, stop - start), text.mid(stop)};
}

QStringList digitRuns(const QString& text)
{
    QStringList runs;
    QString rest = text;
    while (!rest.isEmpty()) {
        DigitRun next = firstDigitRun(rest);
        if (next.run.isEmpty())
            break;
        runs.append(next.run);
        rest = next.rest;
    }
    return runs;
}

QString repeatAnsiCharacter(int code, qint16 count)
{
    if (count <= 0)
        return {};
    return codepage::fromAnsiCode(code).repeated(count);
}

bool textOf(const QVariant& value, QString& text)
{
    const int type = value.metaType().id();
    if (!value.isValid() || value.isNull() || type == QMetaType::QStringList || type == QMetaType::QVariantList ||
        type == QMetaType::QVariantMap || type == QMetaType::QVariantHash)
        return false;
    if (type == QMetaType::Bool) {
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    }
    if (!value.canConvert<QString>())
        return false;
    text = value.toString();
    return true;
}

qsizetype indexOfText(const QVariantList& list, const QString& text)
{
    QString element;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (textOf(list.at(i), element) && element == text)
            return i;
    }
    return -1;
}

QStringList textsOf(const QVariantList& list)
{
    QStringList texts;
    texts.reserve(list.size());
    for (const QVariant& value : list) {
        QString text;
        textOf(value, text);
        texts.append(text);
    }
    return texts;
}

int daysInMonth(int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        return 28;
    default:
        return 30;
    }
}

QString withAddedItem(const QString& text, const QString& line)
{
    if (text.isEmpty())
        return line;
    return text + QStringLiteral("\r\n\n") + line;
}

} // namespace strings
