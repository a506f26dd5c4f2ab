#pragma once
// VBString: the toolkit of small text and list operations and the two input
// validators, one shared instance per process. It keeps no state between calls;
// each operation calls the pure function of util/strings.h or util/validators.h
// that holds its rule. Arguments passed as QString& receive a result; all
// others are left unchanged. Positions count UTF-16 code units from 1.

#include "util/ports.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class VBString {
public:
    VBString() = default;
    static VBString& instance();

    // value with every occurrence of Str1 replaced by Str2 (no overlaps, no
    // rescan). An empty Str1 returns value unchanged. Throws
    // std::overflow_error for a value longer than 32,767 characters.
    QString TiHuan(const QString& value, const QString& Str1, const QString& Str2) const;
    // Str without the occurrences of dStr (one scan that never steps back);
    // Str receives the result too. An empty dStr removes nothing.
    QString DeleteStr(QString& Str, const QString& dStr) const;

    // Piece Index of myStr split at MidStr, from the left / from the right;
    // the empty text when out of range.
    QString SelectStr(const QString& myStr, int Index, const QString& MidStr) const;
    QString SelectStrRev(const QString& myStr, int Index, const QString& MidStr) const;
    // Field Index of myStr closed by MidStr and the sentinel " end"; myStr is
    // left holding the scan's remainder. When the scan runs past the end of the
    // text (MidStr found at its last character), the remainder is empty and
    // the field is the empty text.
    QString SelectStrf(QString& myStr, int Index, const QString& MidStr) const;
    // Word Index of myStr (runs of spaces separate words); myStr's tabs become
    // two spaces each.
    QString SelectStrSpace(QString& myStr, int Index) const;
    // The text between the first StarStr and the first EndStr. The empty text
    // when StarStr is missing or not before EndStr, and also when EndStr begins
    // inside StarStr (the text between would have a negative length).
    QString SelectMidStr(const QString& myStr, const QString& StarStr, const QString& EndStr) const;

    // Position of occurrence Index of MidStr in Str (overlaps count), or 0.
    int SelectStrIndex(const QString& Str, int Index, const QString& MidStr) const;
    // Count of FindStr in s, each found occurrence losing its first character
    // before the next search.
    int findStrCount(const QString& s, const QString& FindStr) const;

    // Display width of the trimmed Str: 2 per double-byte character of the ANSI
    // code page, 1 per other character.
    int strLen(const QString& Str) const;
    // The longest prefix of Str whose display width is at most Count.
    QString cutStr(const QString& Str, int Count) const;

    // The first run of digits; Str becomes its text from the character that
    // ended the run (empty when there is none).
    QString SelectNum(QString& Str) const;
    // Every run of digits in order; Str ends empty.
    QStringList GetNumArray(QString& Str) const;

    // The character of ANSI code CharCode, Count times. An invalid code (a lone
    // lead byte, or outside -32768 to 65535) gives the empty text.
    QString ChrMore(int CharCode, qint16 Count) const;
    // Arr1 followed by Arr2.
    QStringList ArrayUnion(const QStringList& Arr1, const QStringList& Arr2) const;
    // Index of the first element of Arr whose text equals Str, or -1. Elements
    // without a text form (null values, lists) equal nothing.
    int ArrIndex(const QVariantList& Arr, const QString& Str) const;
    // Each element as text; an element without a text form gives the empty text.
    QStringList VariantToArray(const QVariantList& myVariant) const;
    // One value holding a copy of myArray (a QStringList).
    QVariant ArrayToVariant(const QStringList& myArray) const;

    // Days in Month, February always 28; outside 1 to 12, 30.
    int MonthsDayCount(int Month) const;
    // Appends Text to the text box after CR LF LF (or sets it when the box is
    // empty) and puts the caret at the end so the last line shows.
    void TextBoxAddItem(ports::TextBox& TextBox1, const QString& Text) const;

    // True when Email has the shape of an e-mail address.
    bool IsEmail(const QString& Email) const;
    // True for an 18-character ID-card number with the right check character or
    // a 15-character number. A number whose body is not all digits is refused.
    bool isIdentityCardId(const QString& ID) const;
};
