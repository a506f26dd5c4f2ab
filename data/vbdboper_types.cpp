// The field type model of VBDbOper: the table that turns a column's ADO type
// code into the type word deciding how its values travel to the database, and
// the table of operator words.

#include "data/vbdboper.h"

#include <iterator>

namespace {

struct TypeRowSource {
    qint16 code;
    const char16_t* word;
    qint32 number;
};

// Searched from the first row to the last; the first matching code wins.
constexpr TypeRowSource kDataTypes[] = {
    {16, u"数字", 3},      // adTinyInt
    {2, u"数字", 3},       // adSmallInt
    {3, u"数字", 3},       // adInteger
    {20, u"数字", 4},      // adBigInt
    {17, u"数字", 4},      // adUnsignedTinyInt
    {18, u"数字", 4},      // adUnsignedSmallInt
    {19, u"数字", 4},      // adUnsignedInt
    {21, u"数字", 4},      // adUnsignedBigInt
    {4, u"数字", 6},       // adSingle
    {5, u"数字", 7},       // adDouble
    {6, u"数字", 5},       // adCurrency
    {14, u"数字", 5},      // adDecimal
    {131, u"数字", 5},     // adNumeric
    {11, u"Bool", 11},     // adBoolean
    {10, u"adError", 10},  // adError
    {72, u"adGUID", 15},   // adGUID
    {7, u"日期", 8},       // adDate
    {133, u"日期", 8},     // adDBDate
    {134, u"日期", 8},     // adDBTime
    {135, u"日期", 8},     // adDBTimeStamp
    {8, u"文本", 10},      // adBSTR
    {130, u"文本", 10},    // adWChar
    {129, u"文本", 10},    // adChar
    {200, u"文本", 10},    // adVarChar
    {201, u"文本", 10},    // adLongVarChar
    {202, u"文本", 10},    // adVarWChar
    {203, u"文本", 10},    // adLongVarWChar
    {128, u"adBinary", 9},    // adBinary
    {204, u"adBinary", 17},   // adVarBinary
    {205, u"adBinary", 11},   // adLongVarBinary
};

struct OperationRowSource {
    const char16_t* word;
    const char16_t* text;
};

// The operator texts keep their surrounding spaces so that they can be put
// between a column and a value as they stand.
constexpr OperationRowSource kOperationSymbols[] = {
    {u"等于", u" = "},
    {u"不等于", u" <> "},
    {u"小于", u" < "},
    {u"小于等于", u" <= "},
    {u"大于", u" > "},
    {u"大于等于", u" >= "},
    {u"包含", u" like "},
    {u"不包含", u" not like "},
    {u"或", u" or "},
    {u"与", u" and "},
};

static_assert(std::size(kDataTypes) == 30);
static_assert(std::size(kOperationSymbols) == 10);

} // namespace

void VBDbOper::InitDataTypes()
{
    static_assert(std::tuple_size_v<decltype(m_dataTypes)> == std::size(kDataTypes));
    for (std::size_t i = 0; i < std::size(kDataTypes); ++i) {
        m_dataTypes[i].code = kDataTypes[i].code;
        m_dataTypes[i].word = QString::fromUtf16(kDataTypes[i].word);
        m_dataTypes[i].number = kDataTypes[i].number;
    }
}

void VBDbOper::InitOperationSymbols()
{
    static_assert(std::tuple_size_v<decltype(m_operationSymbols)> == std::size(kOperationSymbols));
    for (std::size_t i = 0; i < std::size(kOperationSymbols); ++i) {
        m_operationSymbols[i].word = QString::fromUtf16(kOperationSymbols[i].word);
        m_operationSymbols[i].text = QString::fromUtf16(kOperationSymbols[i].text);
    }
}

namespace {

// ReturnType 2 asks for the word, 3 for the number; anything else, or a code
// without a row, gives the empty variant.
template <typename Rows>
QVariant lookUpType(const Rows& rows, qint32 TypeID, qint16 ReturnType)
{
    for (const auto& row : rows) {
        if (row.code != TypeID)
            continue;
        if (ReturnType == 2)
            return row.word;
        if (ReturnType == 3)
            return row.number;
        return {};
    }
    return {};
}

} // namespace

QVariant VBDbOper::ReturnDataType(qint32 TypeID, qint16 ReturnType) const
{
    return lookUpType(m_dataTypes, TypeID, ReturnType);
}

// The table behind this is never filled, so every code yields the empty
// variant; the operation stays part of the class's interface.
QVariant VBDbOper::ReturnMoType(qint32 TypeID, qint16 ReturnType) const
{
    Q_UNUSED(TypeID);
    Q_UNUSED(ReturnType);
    return {};
}

QString VBDbOper::ReturnOperationSymbol(const QString& Str) const
{
    for (const OperationRow& row : m_operationSymbols) {
        if (row.word == Str)
            return row.text;
    }
    return {};
}
