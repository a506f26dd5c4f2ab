#include "util/vbstring.h"

#include "util/strings.h"
#include "util/validators.h"

#include <limits>

namespace {

// Results are positions and widths of texts; a text that does not fit an int
// cannot be in a text box either, so saturate instead of wrapping.
int toInt(qsizetype n)
{
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

} // namespace

VBString& VBString::instance()
{
    static VBString shared;
    return shared;
}

QString VBString::TiHuan(const QString& value, const QString& Str1, const QString& Str2) const
{
    return strings::replaceAll(value, Str1, Str2);
}

QString VBString::DeleteStr(QString& Str, const QString& dStr) const
{
    Str = strings::deleteAll(Str, dStr);
    return Str;
}

QString VBString::SelectStr(const QString& myStr, int Index, const QString& MidStr) const
{
    return strings::piece(myStr, Index, MidStr);
}

QString VBString::SelectStrRev(const QString& myStr, int Index, const QString& MidStr) const
{
    return strings::pieceFromRight(myStr, Index, MidStr);
}

QString VBString::SelectStrf(QString& myStr, int Index, const QString& MidStr) const
{
    strings::FieldScan scan = strings::field(myStr, Index, MidStr);
    myStr = scan.rest;
    return scan.field;
}

QString VBString::SelectStrSpace(QString& myStr, int Index) const
{
    myStr = strings::tabsToSpaces(myStr);
    return strings::word(myStr, Index);
}

QString VBString::SelectMidStr(const QString& myStr, const QString& StarStr, const QString& EndStr) const
{
    return strings::between(myStr, StarStr, EndStr);
}

int VBString::SelectStrIndex(const QString& Str, int Index, const QString& MidStr) const
{
    return toInt(strings::occurrencePosition(Str, Index, MidStr));
}

int VBString::findStrCount(const QString& s, const QString& FindStr) const
{
    return toInt(strings::occurrenceCount(s, FindStr));
}

int VBString::strLen(const QString& Str) const
{
    return toInt(strings::displayWidth(Str));
}

QString VBString::cutStr(const QString& Str, int Count) const
{
    return strings::cutToWidth(Str, Count);
}

QString VBString::SelectNum(QString& Str) const
{
    strings::DigitRun run = strings::firstDigitRun(Str);
    Str = run.rest;
    return run.run;
}

QStringList VBString::GetNumArray(QString& Str) const
{
    QStringList runs = strings::digitRuns(Str);
    Str.clear();
    return runs;
}

QString VBString::ChrMore(int CharCode, qint16 Count) const
{
    return strings::repeatAnsiCharacter(CharCode, Count);
}

QStringList VBString::ArrayUnion(const QStringList& Arr1, const QStringList& Arr2) const
{
    return Arr1 + Arr2;
}

int VBString::ArrIndex(const QVariantList& Arr, const QString& Str) const
{
    return toInt(strings::indexOfText(Arr, Str));
}

QStringList VBString::VariantToArray(const QVariantList& myVariant) const
{
    return strings::textsOf(myVariant);
}

QVariant VBString::ArrayToVariant(const QStringList& myArray) const
{
    return QVariant(myArray);
}

int VBString::MonthsDayCount(int Month) const
{
    return strings::daysInMonth(Month);
}

void VBString::TextBoxAddItem(ports::TextBox& TextBox1, const QString& Text) const
{
    const QString text = strings::withAddedItem(TextBox1.text(), Text);
    TextBox1.setText(text);
    TextBox1.setSelStart(toInt(text.size()));
}

bool VBString::IsEmail(const QString& Email) const
{
    return validators::isEmail(Email);
}

bool VBString::isIdentityCardId(const QString& ID) const
{
    return validators::isIdCardNumber(ID);
}
