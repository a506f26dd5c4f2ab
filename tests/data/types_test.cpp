// The type table and the operator table of the data access object: every row,
// the codes without a row, and the ReturnType values that ask for nothing.

#include "data/vbdboper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Test names come from the cases' own names.
struct ByName {
    // GoogleTest calls this once for each case and appends the result to the test's name. It reads
    // only param.name, so any case struct with a name member can use it. The names must be unique
    // within a suite and hold no spaces or symbols, hence notEqual and not "<>".
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const { return c.param.name; }
};

struct TypeRow {
    const char* name;
    qint32 code;
    const char16_t* word;
    // Expected for ReturnType 3. It is not the ADO code and not unique: adDate has code 7 and
    // number 8, a number three other rows share.
    qint32 number;
};

// Every row of the type table, by ADO name.
const TypeRow kTypeRows[] = {
    {"adTinyInt", 16, u"数字", 3},       {"adSmallInt", 2, u"数字", 3},
    {"adInteger", 3, u"数字", 3},        {"adBigInt", 20, u"数字", 4},
    {"adUnsignedTinyInt", 17, u"数字", 4}, {"adUnsignedSmallInt", 18, u"数字", 4},
    {"adUnsignedInt", 19, u"数字", 4},   {"adUnsignedBigInt", 21, u"数字", 4},
    {"adSingle", 4, u"数字", 6},         {"adDouble", 5, u"数字", 7},
    {"adCurrency", 6, u"数字", 5},       {"adDecimal", 14, u"数字", 5},
    {"adNumeric", 131, u"数字", 5},      {"adBoolean", 11, u"Bool", 11},
    {"adError", 10, u"adError", 10},     {"adGUID", 72, u"adGUID", 15},
    {"adDate", 7, u"日期", 8},           {"adDBDate", 133, u"日期", 8},
    {"adDBTime", 134, u"日期", 8},       {"adDBTimeStamp", 135, u"日期", 8},
    {"adBSTR", 8, u"文本", 10},          {"adWChar", 130, u"文本", 10},
    {"adChar", 129, u"文本", 10},        {"adVarChar", 200, u"文本", 10},
    {"adLongVarChar", 201, u"文本", 10}, {"adVarWChar", 202, u"文本", 10},
    {"adLongVarWChar", 203, u"文本", 10}, {"adBinary", 128, u"adBinary", 9},
    {"adVarBinary", 204, u"adBinary", 17}, {"adLongVarBinary", 205, u"adBinary", 11},
};

class DataTypeRows : public ::testing::TestWithParam<TypeRow> {
protected:
    // GoogleTest builds a new fixture for every test, so each row gets its own object. No
    // connection is opened, because the lookups need none.
    VBDbOper oper;
};

TEST_P(DataTypeRows, WordForReturnTypeTwoAndNumberForThree)
{
    const TypeRow& row = GetParam();
    const QVariant word = oper.ReturnDataType(row.code, 2);
    // The type is checked before the text, because toString() would also turn a number into text
    // and hide a result of the wrong kind.
    ASSERT_EQ(word.typeId(), QMetaType::QString);
    EXPECT_EQ(word.toString(), QString::fromUtf16(row.word));

    const QVariant number = oper.ReturnDataType(row.code, 3);
    // toInt() would likewise accept a numeric string, so the variant itself must hold an int.
    ASSERT_EQ(number.typeId(), QMetaType::Int);
    EXPECT_EQ(number.toInt(), row.number);
}

TEST_P(DataTypeRows, DefaultReturnTypeIsTheWord)
{
    // The second argument is left out here, so this pins the default to what ReturnType 2 gives:
    // code 11 yields Bool, not 11.
    EXPECT_EQ(oper.ReturnDataType(GetParam().code).toString(), QString::fromUtf16(GetParam().word));
}

TEST_P(DataTypeRows, OtherReturnTypesGiveNothing)
{
    // The values cover both neighbours of the valid pair 2 and 3, a negative one and the largest
    // qint16. The casts give the braced list a single element type, which the loop needs.
    for (qint16 returnType : {qint16(0), qint16(1), qint16(4), qint16(-1), qint16(32767)})
        EXPECT_FALSE(oper.ReturnDataType(GetParam().code, returnType).isValid()) << "ReturnType " << returnType;
}

INSTANTIATE_TEST_SUITE_P(AllRows, DataTypeRows, ::testing::ValuesIn(kTypeRows),
                         ByName());

TEST(DataTypes, TheTableHoldsExactlyThirtyCodes)
{
    // The row tests would not notice an extra row. Here all 306 codes from -5 to 300 are asked,
    // and since the 30 listed rows each have a word, a count of 30 leaves no room for another in
    // that range.
    VBDbOper oper;
    int withWord = 0;
    for (qint32 code = -5; code <= 300; ++code) {
        if (oper.ReturnDataType(code, 2).isValid())
            ++withWord;
    }
    EXPECT_EQ(withWord, 30);
}

struct UnknownCode {
    const char* name;
    qint32 code;
};

class CodesWithoutRow : public ::testing::TestWithParam<UnknownCode> {};

TEST_P(CodesWithoutRow, GiveNothingForAnyReturnType)
{
    VBDbOper oper;
    // ReturnType 1 gives nothing even for known codes, so 2 and 3 are the values that show the row
    // is missing.
    for (qint16 returnType : {qint16(1), qint16(2), qint16(3)}) {
        EXPECT_FALSE(oper.ReturnDataType(GetParam().code, returnType).isValid());
        // Nothing equals a type word, so callers branch to "other type".
        EXPECT_NE(oper.ReturnDataType(GetParam().code, returnType).toString(), QStringLiteral("文本"));
    }
}

// The last case is 65738, which cut down to 16 bits would be 202, the code of adVarWChar. It
// passes only if the code is compared at its full 32-bit width.
INSTANTIATE_TEST_SUITE_P(Codes, CodesWithoutRow,
                         ::testing::Values(UnknownCode{"adEmpty", 0}, UnknownCode{"adIDispatch", 9},
                                           UnknownCode{"adVariant", 12}, UnknownCode{"adIUnknown", 13},
                                           UnknownCode{"adFileTime", 64}, UnknownCode{"adUserDefined", 132},
                                           UnknownCode{"adChapter", 136}, UnknownCode{"adPropVariant", 138},
                                           UnknownCode{"adVarNumeric", 139}, UnknownCode{"negative", -202},
                                           UnknownCode{"beyondInt16", 65536 + 202}),
                         ByName());

TEST(MoTypes, AlwaysEmpty)
{
    VBDbOper oper;
    // Code 0 has no row in the type table while the other five do, so the empty result does not
    // depend on the code being known.
    for (qint32 code : {0, 2, 3, 11, 202, 205})
        for (qint16 returnType : {qint16(2), qint16(3)})
            EXPECT_FALSE(oper.ReturnMoType(code, returnType).isValid()) << code;
}

struct SymbolCase {
    const char* name;
    const char16_t* word;
    const char16_t* text;
};

class OperationSymbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(OperationSymbols, ExactWordGivesItsTextWithSpaces)
{
    VBDbOper oper;
    EXPECT_EQ(oper.ReturnOperationSymbol(QString::fromUtf16(GetParam().word)), QString::fromUtf16(GetParam().text));
}

// The spaces around each operator belong to the result, so a field, the text and a value can be
// joined directly: a, " <= " and b give "a <= b".
INSTANTIATE_TEST_SUITE_P(
    AllRows, OperationSymbols,
    ::testing::Values(SymbolCase{"equal", u"等于", u" = "}, SymbolCase{"notEqual", u"不等于", u" <> "},
                      SymbolCase{"less", u"小于", u" < "}, SymbolCase{"lessOrEqual", u"小于等于", u" <= "},
                      SymbolCase{"greater", u"大于", u" > "}, SymbolCase{"greaterOrEqual", u"大于等于", u" >= "},
                      SymbolCase{"contains", u"包含", u" like "},
                      SymbolCase{"notContains", u"不包含", u" not like "}, SymbolCase{"or", u"或", u" or "},
                      SymbolCase{"and", u"与", u" and "}),
    ByName());

class NotOperationWords : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(NotOperationWords, GiveTheEmptyText)
{
    VBDbOper oper;
    const QString result = oper.ReturnOperationSymbol(QString::fromUtf16(GetParam().word));
    // isEmpty() accepts a null string as well as an empty one. The streamed text shows which
    // operator came back if the test fails.
    EXPECT_TRUE(result.isEmpty()) << result.toStdString();
}

// The lookup neither trims nor matches parts: a space before or after a known word is enough to
// miss, and 不, which begins both 不等于 and 不包含, finds neither.
INSTANTIATE_TEST_SUITE_P(Words, NotOperationWords,
                         ::testing::Values(SymbolCase{"empty", u"", u""}, SymbolCase{"trailingSpace", u"等于 ", u""},
                                           SymbolCase{"leadingSpace", u" 与", u""},
                                           SymbolCase{"operatorTextItself", u" = ", u""},
                                           SymbolCase{"englishWord", u"and", u""},
                                           SymbolCase{"partOfAWord", u"不", u""}),
                         ByName());

} // namespace
