// VBString's text and list operations, through the shared instance.
#include "util/vbstring.h"

#include "util/codepage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

// Runs tables of sample texts through the one VBString object and compares the results exactly. A
// row travels from its table through GetParam into the test body, and its name becomes part of the
// test's name. Operations that rewrite the caller's text get a local copy of the row's text, and
// both the returned value and that copy are checked. Tests of character width depend on the
// current code page, which is set before their bodies run. The printer stands outside the unnamed
// namespace so that GoogleTest finds it by argument lookup and shows a QString as quoted text on
// failure.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

VBString& vb()
{
    // Every test reaches the same object through this reference, so a test must not rely on
    // starting with a fresh one.
    return VBString::instance();
}

// Works for any row type with a name field, so one function can be the last argument of each table
// below.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& row)
{
    // GoogleTest accepts only letters, digits and underscores here and needs the name to be unique
    // within its table, so a new row must follow both rules.
    return row.param.name;
}

// Built from code units so that the result does not depend on the encoding of the source file.
// Each of these three characters is one QString unit but two bytes in GBK, which is what the width
// rows rely on.
const QString kZhong = QString(QChar(u'\u4E2D'));
const QString kWen = QString(QChar(u'\u6587'));
const QString kZi = QString(QChar(u'\u5B57'));

// The width rules depend on the code page: every case runs under GBK.
class Gbk {
public:
    // Nothing sets the previous page back when the object goes away, so GBK stays in force until
    // some other call changes it.
    Gbk() { codepage::setCurrent(936); }
};

// --- TiHuan -----------------------------------------------------------------

struct ReplaceCase {
    // Comes first in every row type, because caseName reads it and the rows are filled by
    // position.
    const char* name;
    QString value;
    QString from;
    QString to;
    QString expected;
};

// The empty fixture only ties the row type to TEST_P. The other fixtures follow the same pattern,
// and some add Gbk as a base.
class TiHuanTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(TiHuanTest, ReplacesLeftToRightWithoutRescanning)
{
    const ReplaceCase& c = GetParam();
    // A separate copy, so that the last check can tell whether the call changed its argument.
    const QString value = c.value;
    EXPECT_EQ(vb().TiHuan(value, c.from, c.to), c.expected);
    EXPECT_EQ(value, c.value);
}

// In aXa with a replaced by aa, the inserted letters are not searched again, so the result is
// aaXaa and the scan ends. In aaa with aa replaced by b, the first two letters are used up and the
// single a left over cannot match, which gives ba.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiHuanTest,
    ::testing::Values(
        ReplaceCase{"TwoOccurrencesOneCharacterApart", "abXab", "ab", "c", "cXc"},
        ReplaceCase{"ReplacementContainingTheSearchTextDoesNotLoop", "aXa", "a", "aa", "aaXaa"},
        ReplaceCase{"OverlapsResolvedFromTheLeft", "aaa", "aa", "b", "ba"},
        ReplaceCase{"MatchAtTheVeryEnd", "xab", "ab", "", "x"},
        ReplaceCase{"LongerReplacement", "a.b", ".", "::", "a::b"},
        ReplaceCase{"CaseSensitive", "ABab", "ab", "-", "AB-"},
        ReplaceCase{"NoMatchGivesValue", "abc", "x", "y", "abc"},
        ReplaceCase{"SearchLongerThanValue", "ab", "abc", "y", "ab"},
        ReplaceCase{"EmptyValue", "", "a", "b", ""},
        // The scan cannot advance on an empty search text: nothing is replaced.
        ReplaceCase{"EmptySearchTextGivesValue", "abc", "", "x", "abc"}),
    caseName<ReplaceCase>);

TEST(TiHuanLimitTest, TextsBeyond32767CharactersOverflow)
{
    // 32767 is the largest signed 16-bit value, and a text of exactly this length must still work.
    const QString longest = QStringLiteral("a").repeated(32767);
    // One letter replaces one letter, so the result is as long as the input and the test concerns
    // the input's length alone.
    EXPECT_EQ(vb().TiHuan(longest, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b").repeated(32767));
    // A single character more, 32768 in all, must end in an exception and not in a shortened
    // result.
    EXPECT_THROW(vb().TiHuan(longest + QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")),
                 std::overflow_error);
}

// --- DeleteStr --------------------------------------------------------------

struct DeleteCase {
    const char* name;
    QString text;
    QString piece;
    // Serves for both the returned value and the caller's text after the call, which must agree.
    QString expected;
};

class DeleteStrTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteStrTest, RemovesInOneForwardScanAndWritesBack)
{
    const DeleteCase& c = GetParam();
    // The row is const and DeleteStr writes its result into the argument, so it needs a copy it
    // may change.
    QString text = c.text;
    EXPECT_EQ(vb().DeleteStr(text, c.piece), c.expected);
    EXPECT_EQ(text, c.expected);
}

// After a removal the scan stays where it is: xaaaay loses aa at the second character, becomes
// xaay, loses aa at the same place and ends as xy. It does not step back: in aabb the match at the
// second character goes, the scan then sees only b, and the ab formed one place earlier remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteStrTest,
    ::testing::Values(
        DeleteCase{"ThreeInARowAllGo", "ababab", "ab", ""},
        DeleteCase{"SamePositionTestedAgain", "xaaaay", "aa", "xy"},
        // Removing the inner "ab" joins the outer a and b before the scan position.
        DeleteCase{"OccurrenceFormedBehindTheScanStays", "aabb", "ab", "ab"},
        DeleteCase{"OddRunLeavesOne", "aaa", "aa", "a"},
        DeleteCase{"CaseSensitive", "AbAbab", "ab", "AbAb"},
        DeleteCase{"NoOccurrence", "abc", "x", "abc"},
        DeleteCase{"EmptyText", "", "a", ""},
        // The scan cannot advance on an empty piece: nothing is removed.
        DeleteCase{"EmptyPieceRemovesNothing", "abc", "", "abc"}),
    caseName<DeleteCase>);

// --- SelectStr and SelectStrRev --------------------------------------------

struct PieceCase {
    const char* name;
    QString text;
    // Counts from 1. Zero, negative numbers and numbers beyond the last piece give an empty text,
    // with no error.
    int index;
    QString separator;
    QString fromLeft;
    // Expected from SelectStrRev for the same index, which there counts from the last piece: index
    // 1 of a,b,c is c.
    QString fromRight;
};

class PieceTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceTest, PicksThePieceFromEitherEnd)
{
    const PieceCase& c = GetParam();
    EXPECT_EQ(vb().SelectStr(c.text, c.index, c.separator), c.fromLeft);
    EXPECT_EQ(vb().SelectStrRev(c.text, c.index, c.separator), c.fromRight);
}

// Both directions must cut the text at the same places. In a:::b with the separator :: the cut is
// made at the leftmost match, giving a and :b, so piece 2 from the right is a. A search from the
// right end would have given a: instead. An empty last piece counts too: in a,b, piece 1 from the
// right is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PieceTest,
    ::testing::Values(
        PieceCase{"Middle", "a,b,c", 2, ",", "b", "b"},
        PieceCase{"First", "a,b,c", 1, ",", "a", "c"},
        PieceCase{"IndexZero", "a,b,c", 0, ",", "", ""},
        PieceCase{"OneBeyondTheLast", "a,b,c", 4, ",", "", ""},
        PieceCase{"NegativeIndex", "a,b,c", -1, ",", "", ""},
        PieceCase{"TrailingSeparatorGivesEmptyLastPiece", "a,b,", 1, ",", "a", ""},
        PieceCase{"EmptyPieceInTheMiddle", "a,,b", 2, ",", "", ""},
        PieceCase{"PiecesAreNotTrimmed", " a , b", 1, ",", " a ", " b"},
        PieceCase{"MultiCharacterSeparator", "a::b::c", 3, "::", "c", "a"},
        PieceCase{"SeparatorsDoNotOverlap", "a:::b", 2, "::", ":b", "a"},
        PieceCase{"CaseSensitiveSeparator", "aXbxc", 2, "x", "c", "aXb"},
        PieceCase{"EmptyTextHasNoPieces", "", 1, ",", "", ""},
        PieceCase{"EmptySeparatorGivesTheWholeText", "a,b", 1, "", "a,b", "a,b"},
        PieceCase{"EmptySeparatorHasOnePiece", "a,b", 2, "", "", ""}),
    caseName<PieceCase>);

// --- SelectStrf --------------------------------------------------------------

struct FieldCase {
    const char* name;
    QString text;
    int index;
    QString separator;
    // The returned field, without the spaces around it. An empty value can mean an empty field or
    // an index out of range, and only the remainder tells the two apart.
    QString field;
    // The caller's text afterwards. It begins with the chosen field itself, not behind it, and
    // ends with the added separator, a space and the word end.
    QString rest;
};

class SelectStrfTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SelectStrfTest, ScansFieldsAndLeavesTheRemainder)
{
    const FieldCase& c = GetParam();
    // SelectStrf uses up the text it is given, so every row needs its own copy.
    QString text = c.text;
    EXPECT_EQ(vb().SelectStrf(text, c.index, c.separator), c.field);
    EXPECT_EQ(text, c.rest);
}

// For a,b,c the scanned text is a,b,c, end. Index 2 skips a and its comma, returns b and leaves
// b,c, end. After a match the scan moves on by one character, whatever the separator's length:
// a::b is scanned as a::b:: end, and behind the first colon the second field starts as :b. With d
// as separator, xdy becomes xdyd end, whose third field is en, taken from the added word.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectStrfTest,
    ::testing::Values(
        FieldCase{"FirstField", "a,b,c", 1, ",", "a", "a,b,c, end"},
        FieldCase{"MiddleField", "a,b,c", 2, ",", "b", "b,c, end"},
        FieldCase{"LastRealFieldIsClosedByTheAddedSeparator", "a,b", 2, ",", "b", "b, end"},
        FieldCase{"SentinelIsNeverAField", "a,b", 3, ",", "", "end"},
        FieldCase{"OutOfRangeLeavesOnlyTheSentinelWord", "a,b", 9, ",", "", "end"},
        FieldCase{"IndexZeroScansToTheEnd", "a,b", 0, ",", "", "end"},
        FieldCase{"LeadingSeparatorGivesEmptyFirstField", ",a", 1, ",", "", ",a, end"},
        FieldCase{"AdjacentSeparatorsMakeAnEmptyField", "a,,b", 2, ",", "", ",b, end"},
        FieldCase{"FieldAfterAnEmptyOne", "a,,b", 3, ",", "b", "b, end"},
        FieldCase{"SpacesAroundFieldsAreDropped", " a ,  b  ,c ", 2, ",", "b", "b  ,c, end"},
        FieldCase{"TabIsNotTrimmed", "\ta,b", 1, ",", "\ta", "\ta,b, end"},
        FieldCase{"EmptyText", "", 1, ",", "", ", end"},
        // The rest of a longer separator begins the next field.
        FieldCase{"RestOfTheSeparatorBeginsTheNextField", "a::b", 2, "::", ":b", ":b:: end"},
        // d occurs inside the sentinel word end: its first letters become a field.
        FieldCase{"SeparatorInsideTheSentinel", "xdy", 3, "d", "en", "end"},
        // Here d is found at the last character, so the scan resumes past the end:
        // the remainder is empty and there is no further field.
        FieldCase{"ScanPastTheSentinelEndsEmpty", "xdy", 4, "d", "", ""},
        FieldCase{"FarPastTheSentinel", "xdy", 20, "d", "", ""}),
    caseName<FieldCase>);

// --- SelectStrSpace ---------------------------------------------------------

struct WordCase {
    const char* name;
    QString text;
    int index;
    QString word;
    // Differs from the input only where a tab stood, since each tab becomes two spaces. The words
    // before the chosen one stay, unlike with SelectStrf.
    QString textAfter;
};

class SelectStrSpaceTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(SelectStrSpaceTest, FindsWordsAndExpandsTheCallersTabs)
{
    const WordCase& c = GetParam();
    QString text = c.text;
    EXPECT_EQ(vb().SelectStrSpace(text, c.index), c.word);
    EXPECT_EQ(text, c.textAfter);
}

// In a, tab, two spaces, b the tab turns into two spaces, so four spaces lie between the words and
// still count as one separator. Leading spaces do not make an empty first word. The tabs are
// expanded even if no word is found, as the row with only tabs shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectStrSpaceTest,
    ::testing::Values(
        WordCase{"SecondWord", "a b c", 2, "b", "a b c"},
        WordCase{"RunOfSpacesIsOneSeparator", "a    b", 2, "b", "a    b"},
        WordCase{"TabAndSpacesSeparateWords", "a\t  b", 2, "b", "a    b"},
        WordCase{"TabAloneSeparatesWords", "one\ttwo", 2, "two", "one  two"},
        WordCase{"LeadingSpacesIgnored", "   a b", 1, "a", "   a b"},
        WordCase{"BeyondTheLastWord", "a b", 3, "", "a b"},
        WordCase{"IndexZero", "a b", 0, "", "a b"},
        WordCase{"OnlySpacesFirst", "    ", 1, "", "    "},
        WordCase{"OnlySpacesSecond", "    ", 2, "", "    "},
        WordCase{"OnlyTabs", "\t\t", 1, "", "    "},
        WordCase{"EmptyText", "", 1, "", ""},
        WordCase{"WordEndIsNotTheSentinel", "a end", 2, "end", "a end"}),
    caseName<WordCase>);

// --- SelectMidStr -----------------------------------------------------------

struct BetweenCase {
    const char* name;
    QString text;
    QString start;
    QString end;
    QString expected;
};

class SelectMidStrTest : public ::testing::TestWithParam<BetweenCase> {};

// One empty result covers a missing marker, markers in the wrong order and markers with nothing
// between them, so a caller cannot tell these apart.
TEST_P(SelectMidStrTest, GivesTheTextBetweenTheFirstMarkers)
{
    const BetweenCase& c = GetParam();
    EXPECT_EQ(vb().SelectMidStr(c.text, c.start, c.end), c.expected);
}

// Both markers are looked up from the beginning of the text, and the end marker is not searched
// for again behind the start marker. In ]x[y] the first ] stands before [, so the result is empty
// although y lies between a later pair. For the same reason |a| gives nothing: both lookups find
// the first bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectMidStrTest,
    ::testing::Values(
        BetweenCase{"Simple", "x[abc]y", "[", "]", "abc"},
        BetweenCase{"MultiCharacterMarkers", "<<a>>", "<<", ">>", "a"},
        BetweenCase{"FirstEndMarkerCounts", "[a]b]", "[", "]", "a"},
        BetweenCase{"AdjacentMarkers", "[]", "[", "]", ""},
        BetweenCase{"EndMarkerFirstGivesEmptyEvenWithALaterOne", "]x[y]", "[", "]", ""},
        BetweenCase{"StartMissing", "abc]", "[", "]", ""},
        BetweenCase{"EndMissing", "[abc", "[", "]", ""},
        BetweenCase{"SameMarkerForBoth", "|a|", "|", "|", ""},
        // The end marker begins inside the start marker: nothing lies between them.
        BetweenCase{"EndMarkerInsideStartMarker", "abc", "ab", "bc", ""},
        BetweenCase{"EndMarkerInsideStartMarkerLater", "xaab", "aa", "ab", ""},
        BetweenCase{"EndRightAfterOverlap", "abcd", "abc", "cd", ""},
        BetweenCase{"EmptyText", "", "[", "]", ""},
        // An empty start marker is found at the start of any text.
        BetweenCase{"EmptyStartMarker", "ab]c", "", "]", "ab"}),
    caseName<BetweenCase>);

// --- SelectStrIndex and findStrCount ---------------------------------------

struct OccurrenceCase {
    const char* name;
    QString text;
    int index;
    QString what;
    // Counts from 1, and 0 means that there is no such occurrence.
    int position;
};

class SelectStrIndexTest : public ::testing::TestWithParam<OccurrenceCase> {};

TEST_P(SelectStrIndexTest, GivesThePositionInTheCallersText)
{
    const OccurrenceCase& c = GetParam();
    EXPECT_EQ(vb().SelectStrIndex(c.text, c.index, c.what), c.position);
}

// The search resumes one character after the start of the last match, so matches may overlap: aa
// is found in aaa at positions 1 and 2. In abcabc the second bc starts at position 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectStrIndexTest,
    ::testing::Values(
        OccurrenceCase{"First", "a,b,c", 1, ",", 2},
        OccurrenceCase{"Second", "a,b,c", 2, ",", 4},
        OccurrenceCase{"OverlapFirst", "aaa", 1, "aa", 1},
        OccurrenceCase{"OverlapSecond", "aaa", 2, "aa", 2},
        OccurrenceCase{"OverlapBeyond", "aaa", 3, "aa", 0},
        OccurrenceCase{"LongerSearchText", "abcabc", 2, "bc", 5},
        OccurrenceCase{"NotFound", "abc", 1, "x", 0},
        OccurrenceCase{"IndexZero", "a,b", 0, ",", 0},
        OccurrenceCase{"NegativeIndex", "a,b", -2, ",", 0},
        OccurrenceCase{"CaseSensitive", "aAa", 2, "A", 0}),
    caseName<OccurrenceCase>);

struct CountCase {
    const char* name;
    QString text;
    QString what;
    // Can exceed the number of matches visible in the text, because removing a character may bring
    // new ones together.
    int count;
};

class FindStrCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(FindStrCountTest, CountsWithTheFirstCharacterRemovedEachTime)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(vb().findStrCount(c.text, c.what), c.count);
}

// Counting ab in aaabb: the match at the third letter counts 1 and loses its a, leaving aabb. That
// counts 2 and leaves abb, which counts 3 and leaves bb, where nothing is found. In the last row a
// whole Chinese character is removed, not one of its two bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindStrCountTest,
    ::testing::Values(
        CountCase{"SingleCharacter", "a,b,,c", ",", 3},
        CountCase{"OverlappingCount", "aaa", "aa", 2},
        CountCase{"AlternatingPairs", "abab", "ab", 2},
        // Removing the a of "ab" joins the first a with the b.
        CountCase{"RemovalJoinsAnOccurrence", "aab", "ab", 2},
        CountCase{"LongerJoin", "aaabb", "ab", 3},
        CountCase{"NotFound", "abc", "x", 0},
        CountCase{"EmptyText", "", "a", 0},
        CountCase{"CaseSensitive", "Aa", "a", 1},
        CountCase{"DoubleByteCharacters", kZhong + "a" + kZhong, kZhong, 2}),
    caseName<CountCase>);

// --- strLen and cutStr ------------------------------------------------------

struct WidthCase {
    const char* name;
    QString text;
    // Bytes the text takes in the current code page, after the spaces at both ends are dropped.
    int width;
};

// A new fixture object is built for each row, so its Gbk base selects the page again before every
// body, whatever an earlier test left behind.
class StrLenTest : public ::testing::TestWithParam<WidthCase>, private Gbk {};

TEST_P(StrLenTest, CountsDoubleByteCharactersTwice)
{
    EXPECT_EQ(vb().strLen(GetParam().text), GetParam().width);
}

// Two Chinese characters and a letter give 2 + 2 + 1 = 5. Width comes from the code page and not
// from the kind of character: the accented letter takes two bytes in GBK and the euro sign one. A
// character that the page lacks counts as one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrLenTest,
    ::testing::Values(
        WidthCase{"TwoChineseAndOneLetter", kZhong + kWen + "A", 5},
        WidthCase{"OnlySpaces", "    ", 0},
        WidthCase{"Empty", "", 0},
        WidthCase{"SurroundingSpacesTrimmed", "  a  ", 1},
        WidthCase{"InnerSpacesCount", "a  b", 4},
        WidthCase{"TabIsNotTrimmed", "\ta", 2},
        WidthCase{"LatinLetterIsDoubleByteInGbk", QString(QChar(u'\u00E9')), 2},
        WidthCase{"EuroIsSingleByte", QString(QChar(u'\u20AC')), 1},
        WidthCase{"UnrepresentableCountsOne", QString(QChar(u'\u0E01')), 1},
        WidthCase{"FullWidthDigit", QString(QChar(u'\uFF11')), 2}),
    caseName<WidthCase>);

TEST(StrLenCodePageTest, WidthFollowsTheCodePageInForce)
{
    // The widths below mean nothing unless the page really changed, so a refusal ends the test
    // here.
    ASSERT_TRUE(codepage::setCurrent(1252));
    EXPECT_EQ(vb().strLen(kZhong + kWen), 2) << "not in 1252: each counts one";
    EXPECT_EQ(vb().strLen(QString(QChar(u'\u00E9'))), 1);
    // Going back shows that the width is worked out anew for the page in force, and the test ends
    // with GBK selected again.
    ASSERT_TRUE(codepage::setCurrent(936));
    EXPECT_EQ(vb().strLen(kZhong + kWen), 4);
}

struct CutCase {
    const char* name;
    QString text;
    // A limit in the units of strLen, not a number of characters.
    int count;
    QString expected;
};

class CutStrTest : public ::testing::TestWithParam<CutCase>, private Gbk {};

// The longest prefix is meant by strLen's measure, which leaves out spaces at both ends. Such
// spaces are therefore kept in the result without using up the limit.
TEST_P(CutStrTest, GivesTheLongestPrefixThatFits)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(vb().cutStr(c.text, c.count), c.expected);
}

// For a, two spaces, b and a limit of 2, the prefixes up to the second space all have width 1, but
// adding b makes the inner spaces count and the width jumps to 4. The cut therefore falls just
// before b. Zero still keeps leading spaces, whose width is 0, while a negative limit gives an
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutStrTest,
    ::testing::Values(
        CutCase{"ChineseWithOddCountKeepsOne", kZhong + kWen + kZi, 3, kZhong},
        CutCase{"ChineseWithEvenCount", kZhong + kWen + kZi, 4, kZhong + kWen},
        CutCase{"DoubleWidthNeverCutInHalf", "ab" + kZhong, 3, "ab"},
        CutCase{"DoubleWidthFitsExactly", "ab" + kZhong, 4, "ab" + kZhong},
        CutCase{"MixedText", "a" + kZhong + "b" + kWen, 4, "a" + kZhong + "b"},
        CutCase{"WholeTextWhenItFits", "abc", 10, "abc"},
        CutCase{"NegativeCountGivesEmpty", "  abc", -1, ""},
        CutCase{"ZeroKeepsLeadingSpaces", "  abc", 0, "  "},
        CutCase{"ZeroWithoutLeadingSpaces", "abc", 0, ""},
        CutCase{"LeadingSpacesWeighNothing", "  " + kZhong, 2, "  " + kZhong},
        // Spaces after the last character weigh nothing until a character follows.
        CutCase{"TrailingSpacesKeptUntilACharacterOverflows", "a  b", 2, "a  "},
        CutCase{"InnerSpacesCountOnceClosed", "a  b", 4, "a  b"},
        CutCase{"EmptyText", "", 5, ""}),
    caseName<CutCase>);

TEST(CutStrPropertyTest, PrefixWidthNeverExceedsCountAndOneMoreCharacterWould)
{
    // A plain TEST has no fixture to select the page, so a local object does it.
    Gbk gbk;
    // Mixes leading, inner and doubled spaces with one-byte and two-byte characters. Its width is
    // 16.
    const QString text = "  a" + kZhong + " b  " + kWen + kZi + "c d" + kZhong;
    // Runs from 0 to 17, one past the full width, so that both cut and uncut results occur.
    for (int count = 0; count <= vb().strLen(text) + 1; ++count) {
        const QString cut = vb().cutStr(text, count);
        // The size of the cut is used below as a position in the text, which makes sense only if
        // it is a true prefix.
        ASSERT_TRUE(text.startsWith(cut));
        EXPECT_LE(vb().strLen(cut), count) << count;
        if (cut.size() < text.size()) {
            // Together with the check above this proves that the cut is the longest possible. One
            // more unit is one whole character here, as the sample has no surrogate pairs.
            EXPECT_GT(vb().strLen(text.left(cut.size() + 1)), count) << count;
        }
    }
}

// --- SelectNum and GetNumArray ---------------------------------------------

struct NumCase {
    const char* name;
    QString text;
    QString run;
    // What follows the run. Everything in front of the run is dropped along with it.
    QString rest;
};

class SelectNumTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(SelectNumTest, TakesTheFirstRunAndLeavesTheRest)
{
    const NumCase& c = GetParam();
    // SelectNum removes what it has read from its argument, so the const row cannot be passed
    // directly.
    QString text = c.text;
    EXPECT_EQ(vb().SelectNum(text), c.run);
    EXPECT_EQ(text, c.rest);
}

// From abc123def45 the call takes 123 and leaves def45, so a second call on the same text would
// find 45. Runs stay text, which keeps the zeros of 007, and a point ends a run. Only the digits 0
// to 9 count, not those of other scripts or widths.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectNumTest,
    ::testing::Values(
        NumCase{"RunInTheMiddle", "abc123def45", "123", "def45"},
        NumCase{"DecimalPointBeginsTheRest", "3.14", "3", ".14"},
        NumCase{"RunToTheEnd", "x42", "42", ""},
        NumCase{"LeadingZerosKept", "007a", "007", "a"},
        NumCase{"NoDigitEmptiesTheText", "no digits", "", ""},
        NumCase{"EmptyText", "", "", ""},
        NumCase{"FullWidthDigitsAreNotDigits", QString::fromUtf16(u"\uFF11\uFF12"), "", ""},
        NumCase{"ArabicIndicDigitsAreNotDigits", QString::fromUtf16(u"\u0661x5"), "5", ""}),
    caseName<NumCase>);

struct NumArrayCase {
    const char* name;
    QString text;
    QStringList runs;
};

class GetNumArrayTest : public ::testing::TestWithParam<NumArrayCase> {};

TEST_P(GetNumArrayTest, CollectsEveryRunAndEmptiesTheText)
{
    const NumArrayCase& c = GetParam();
    QString text = c.text;
    EXPECT_EQ(vb().GetNumArray(text), c.runs);
    // Holds even when text follows the last run: in 1.5.10x the final x is in no run, yet it is
    // gone afterwards.
    EXPECT_TRUE(text.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetNumArrayTest,
    ::testing::Values(
        NumArrayCase{"ThreeRuns", "a1b22c333", {"1", "22", "333"}},
        NumArrayCase{"TextAfterTheLastRun", "1.5.10x", {"1", "5", "10"}},
        NumArrayCase{"OnlyDigits", "12", {"12"}},
        NumArrayCase{"NoDigits", "x y", {}},
        NumArrayCase{"EmptyText", "", {}}),
    caseName<NumArrayCase>);

// --- ChrMore -----------------------------------------------------------------

struct ChrCase {
    const char* name;
    // Wider than 16 bits so that a double-byte code can be given in either form: 0xD6D0 is 54992
    // unsigned and -10544 signed, and both mean the same character.
    int code;
    // Being 16 bits wide, it cannot ask for more than 32767 repetitions. Zero and negative counts
    // give an empty text.
    qint16 count;
    QString expected;
};

class ChrMoreTest : public ::testing::TestWithParam<ChrCase>, private Gbk {};

TEST_P(ChrMoreTest, RepeatsTheCharacterOfTheCode)
{
    const ChrCase& c = GetParam();
    EXPECT_EQ(vb().ChrMore(c.code, c.count), c.expected);
}

// A code must stand for exactly one character. 0x4142 holds the two ASCII bytes of A and B, and
// 0x8041 a euro byte followed by A. Each would decode to two characters, so the result is empty,
// just as for a lead byte without its second byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChrMoreTest,
    ::testing::Values(
        ChrCase{"Ascii", 65, 3, "AAA"},
        ChrCase{"Space", 32, 2, "  "},
        ChrCase{"ZeroCount", 65, 0, ""},
        ChrCase{"NegativeCount", 65, -5, ""},
        ChrCase{"DoubleByteAsSignedCode", 0xD6D0 - 0x10000, 2, kZhong + kZhong},
        ChrCase{"DoubleByteAsUnsignedCode", 0xD6D0, 1, kZhong},
        ChrCase{"LoneLeadByteGivesEmpty", 0x81, 3, ""},
        ChrCase{"CodeOutOfRangeGivesEmpty", 70000, 3, ""},
        ChrCase{"TwoAsciiBytesAreNoCharacter", 0x4142, 1, ""},
        ChrCase{"TwoAsciiBytesRepeatedAreNoCharacter", 0x4142, 3, ""},
        ChrCase{"EuroByteAndAsciiAreNoCharacter", 0x8041, 1, ""},
        ChrCase{"EuroAndAsciiAsSignedCodeAreNoCharacter", 0x8041 - 0x10000, 2, ""},
        ChrCase{"EuroSingleByte", 0x80, 2, QString::fromUtf16(u"\u20AC\u20AC")}),
    caseName<ChrCase>);

// Over every code Chr takes: one character per repetition or nothing at all,
// and a character the code page writes back as the code's own bytes.
TEST(ChrMoreEveryCodeTest, GivesAtMostOneCharacterPerRepetition)
{
    const Gbk gbk;
    // Without this count, an implementation that returned an empty text for every code would pass
    // the whole loop.
    int characters = 0;
    // Covers the signed and the unsigned 16-bit range in one pass, 98304 codes.
    for (int code = -32768; code <= 65535; ++code) {
        const QString once = vb().ChrMore(code, 1);
        const QString thrice = vb().ChrMore(code, 3);
        // A character beyond the 16-bit range takes two QString units, a high surrogate and a low
        // one, and still counts as one.
        const bool oneCodePoint = once.size() == 1 || (once.size() == 2 && once.at(0).isHighSurrogate());
        // Stops at the first bad code, as thousands of codes could fail for the same reason.
        ASSERT_TRUE(once.isEmpty() || oneCodePoint) << "code " << code << " gives " << once.size() << " units";
        ASSERT_EQ(thrice, once.repeated(3)) << "code " << code;
        if (once.isEmpty())
            continue;
        ++characters;
        // The conversion wraps modulo 65536, so -10544 becomes 0xD6D0 and both forms of a code
        // lead to the same bytes.
        const auto unit = static_cast<quint16>(code);
        QByteArray bytes;
        // The lead byte goes first. A unit up to 0xFF is a single-byte character, and an extra
        // zero byte would spoil the comparison.
        if (unit > 0xFF)
            bytes.append(static_cast<char>(unit >> 8));
        bytes.append(static_cast<char>(unit & 0xFF));
        EXPECT_EQ(codepage::toAnsi(once), bytes) << "code " << code;
    }
    // Each double-byte character of GBK shows up twice (signed and unsigned
    // code), the single bytes once.
    EXPECT_GT(characters, 2 * 20000);
}

TEST(ChrMoreLimitTest, LargestCount)
{
    // The largest count the parameter can hold. Code 120 is the ASCII letter x, so no particular
    // code page has to be selected.
    EXPECT_EQ(vb().ChrMore(120, 32767).size(), 32767);
}

// --- lists --------------------------------------------------------------------

TEST(ArrayUnionTest, ConcatenatesCopies)
{
    const QStringList a{"a", "b"};
    const QStringList b{"b", "c"};
    // Despite the name, b appears twice: the lists are joined in order and duplicates are kept.
    EXPECT_EQ(vb().ArrayUnion(a, b), (QStringList{"a", "b", "b", "c"}));
    EXPECT_EQ(vb().ArrayUnion(a, {}), a);
    EXPECT_EQ(vb().ArrayUnion({}, b), b);
    EXPECT_TRUE(vb().ArrayUnion({}, {}).isEmpty());
    // The joined list must be a new one, with the first argument left as it was.
    EXPECT_EQ(a, (QStringList{"a", "b"}));
}

struct IndexCase {
    const char* name;
    QVariantList list;
    QString text;
    // Counts from 0, with -1 for no match, unlike the text positions above, which count from 1.
    int index;
};

class ArrIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ArrIndexTest, FindsTheFirstEqualElement)
{
    const IndexCase& c = GetParam();
    EXPECT_EQ(vb().ArrIndex(c.list, c.text), c.index);
}

// Elements are compared by their text, and a flag reads True with a capital letter, which differs
// from Qt's own true. A null element is passed over even when an empty text is sought. The nested
// list matters because QVariant would turn a list of one string into that string, which must not
// count as a match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrIndexTest,
    ::testing::Values(
        IndexCase{"FirstOfTwoEqual", {"x", "a", "a"}, "a", 1},
        IndexCase{"NumberByItsText", {"x", 5}, "5", 1},
        IndexCase{"FlagByItsText", {false, true}, "True", 1},
        IndexCase{"CaseSensitive", {"A"}, "a", -1},
        IndexCase{"NoneEqual", {"a", "b"}, "c", -1},
        IndexCase{"EmptyList", {}, "a", -1},
        IndexCase{"EmptyTextMatchesAnEmptyText", {"a", ""}, "", 1},
        IndexCase{"NullElementEqualsNothing", {QVariant(), ""}, "", 1},
        IndexCase{"NestedListEqualsNothing", {QVariant(QStringList{"a"})}, "a", -1}),
    caseName<IndexCase>);

TEST(VariantToArrayTest, ConvertsEachElementToText)
{
    const QVariantList values{1, "x", QVariant(), true, 2.5, QVariant(QVariantList{1}), QByteArray("b")};
    // Null and nested elements become empty texts and are not left out, so seven values give seven
    // texts and positions still correspond.
    EXPECT_EQ(vb().VariantToArray(values), (QStringList{"1", "x", "", "True", "2.5", "", "b"}));
    EXPECT_TRUE(vb().VariantToArray({}).isEmpty());
}

TEST(ArrayToVariantTest, HoldsACopyOfTheList)
{
    QStringList list{"a", "b"};
    const QVariant value = vb().ArrayToVariant(list);
    // Changed after the conversion, so the two elements found below show that the variant does not
    // follow the caller's list.
    list.append("c");
    // The exact type is checked as well, because toStringList would also convert other kinds of
    // list.
    EXPECT_EQ(value.metaType().id(), QMetaType::QStringList);
    EXPECT_EQ(value.toStringList(), (QStringList{"a", "b"}));
}

// --- MonthsDayCount -----------------------------------------------------------

TEST(MonthsDayCountTest, DaysWithoutLeapYears)
{
    // The month is the index. Entries 0 and 13 lie outside the year and expect the fallback of 30,
    // and February has 28 days because no year is passed.
    const int expected[] = {30, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 30};
    for (int month = 0; month <= 13; ++month)
        EXPECT_EQ(vb().MonthsDayCount(month), expected[month]) << "month " << month;
    // Tested apart from the loop because a negative month cannot index the table.
    EXPECT_EQ(vb().MonthsDayCount(-1), 30);
}

TEST(VBStringTest, OneSharedInstance)
{
    // Compares addresses, since two equal but separate objects would not do.
    EXPECT_EQ(&VBString::instance(), &VBString::instance());
}

} // namespace
