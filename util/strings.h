#pragma once
// The string toolkit's operations as pure functions; VBString is their public
// face. Texts are UTF-16: lengths and positions count code units, positions
// from 1 where a position is returned. Every comparison is exact
// (case-sensitive, unit by unit). "Trim" removes spaces (U+0020) only, never
// tabs or other white space.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

namespace strings {

// text without its leading and trailing spaces (U+0020 only).
QString trimSpaces(QStringView text);

// Position (from 1) of the first occurrence of what in text, or 0. An empty
// what is found at position 1 of any non-empty text, and nowhere in the empty
// text (as the system's InStr behaves).
qsizetype find(QStringView text, QStringView what);

// The pieces between the occurrences of separator, left to right, empty pieces
// kept. The empty text has no pieces; an empty separator gives text whole.
QStringList split(const QString& text, const QString& separator);

// The longest text replaceAll accepts; its scan position is a 16-bit counter.
constexpr qsizetype kMaxReplaceLength = 32767;

// value with every occurrence of from replaced by to, left to right without
// overlaps; replaced text is never scanned again. An empty from matches
// nothing, so value comes back unchanged. Throws std::overflow_error when
// value is longer than kMaxReplaceLength.
QString replaceAll(const QString& value, const QString& from, const QString& to);

// text with the occurrences of piece removed in one left-to-right scan that
// never steps back: after a removal the same position is tested again, so runs
// of piece vanish, but an occurrence that a removal forms with characters
// before the scan position stays. An empty piece removes nothing.
QString deleteAll(const QString& text, const QString& piece);

// Piece index (from 1) of text split at separator, counted from the left, or
// the empty text when out of range.
QString piece(const QString& text, int index, const QString& separator);
// The same, counted from the right (index 1 is the last piece).
QString pieceFromRight(const QString& text, int index, const QString& separator);

// A field scan's result and the remainder the scan left behind.
struct FieldScan {
    QString field;
    QString rest;
};

// The field scanner: text is trimmed and closed with separator and the
// sentinel " end"; field index (from 1) is the trimmed text before the next
// separator, and after each field the scan resumes one character after the
// separator's start, skipping spaces. rest is the remaining text at the moment
// the scan stopped. An out-of-range index gives an empty field. When the scan
// resumes past the end of the text (a separator found at its last character)
// the remainder is empty and no further field exists.
FieldScan field(const QString& text, int index, const QString& separator);

// text with each tab replaced by two spaces.
QString tabsToSpaces(const QString& text);
// Word index (from 1) of text, words separated by runs of spaces, or the empty
// text. Tabs are not separators here: replace them first with tabsToSpaces.
QString word(const QString& text, int index);

// The text between the first startMarker and the first endMarker (each
// searched from the start of text). Empty when startMarker does not occur, when
// it does not stand before endMarker (endMarker missing included), and when
// endMarker begins inside startMarker.
QString between(const QString& text, const QString& startMarker, const QString& endMarker);

// Position (from 1) of occurrence index of what in text, overlapping
// occurrences counted; 0 when out of range or when what does not occur. An
// empty what occurs at every position.
qsizetype occurrencePosition(const QString& text, int index, const QString& what);

// How often what occurs in text when each found occurrence loses its first
// character before the next search: the plain count for one character, and for
// longer texts overlaps and occurrences formed by a removal count too. An empty
// what counts every character.
qsizetype occurrenceCount(const QString& text, const QString& what);

// True for a double-byte character of the ANSI code page (its code, read as a
// signed 16-bit number, is negative).
bool isDoubleWidth(QChar c);
// Display width of the trimmed text: 2 per double-byte character, 1 per other.
qsizetype displayWidth(QStringView text);
// The longest prefix of text whose display width is at most width. A negative
// width gives the empty text; a double-width character is never cut in half.
QString cutToWidth(const QString& text, qsizetype width);

// The first run of ASCII digits and the text from the character that ended it.
// Both are empty when text has no digit.
struct DigitRun {
    QString run;
    QString rest;
};
DigitRun firstDigitRun(const QString& text);
// Every run of ASCII digits, in order.
QStringList digitRuns(const QString& text);

// The character whose ANSI code is code, count times. Empty when count is 0 or
// less, or when code is not a character of the code page.
QString repeatAnsiCharacter(int code, qint16 count);

// The text of a value, or false when it has none: null values and lists have
// none; flags read as "True" and "False".
bool textOf(const QVariant& value, QString& text);
// Index of the first element whose text equals text, or -1.
qsizetype indexOfText(const QVariantList& list, const QString& text);
// Each element's text; an element without a text form gives the empty text.
QStringList textsOf(const QVariantList& list);

// Days in month 1 to 12 with February always 28; any other month gives 30.
int daysInMonth(int month);

// text with line appended after CR LF LF, or line alone when text is empty.
QString withAddedItem(const QString& text, const QString& line);

} // namespace strings
