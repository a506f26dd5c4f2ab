// The open-file dialog seam: filter texts as the system writes them, patterns
// made to match in any letter case, and the seam's default and script.
#include "platform/filedialog.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>
#include <vector>

// Table rows drive the first two tests: each row reaches the test body through GetParam(), and its
// name field becomes the end of the test's name. The last two tests go through the one object that
// platform::fileDialogs() returns, which a script replaces for the length of a block. PrintTo
// stands in the global namespace beside QString because GoogleTest finds it by argument-dependent
// lookup; with it, a failed comparison shows readable text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using platform::NameFilter;

// The name may hold only letters and digits and must differ from the other rows' names, since
// GoogleTest builds the test name from it.
struct ParseCase {
    std::string name;
    QString text;
    QList<NameFilter> filters;
};

class ParseFilterText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFilterText, GivesThePairsInOrder)
{
    const QList<NameFilter> got = platform::parseFilterText(GetParam().text);
    // A wrong count ends the test here, because the loop below indexes both lists by the size of
    // the first.
    ASSERT_EQ(got.size(), GetParam().filters.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].description, GetParam().filters[i].description) << i;
        EXPECT_EQ(got[i].patterns, GetParam().filters[i].patterns) << i;
    }
}

// Parts are taken two by two, so "文本|*.txt|图片" gives one filter and its third part, having no
// patterns, is dropped. Within a pattern part, " *.png ; ;*.jpeg " loses its blanks and its empty
// middle entry, leaving two patterns. An empty description does not drop its pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFilterText,
    ::testing::Values(
        ParseCase{"ThePhotoFilter",
                  QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF|(*.JPG)|*.JPG|(*.BMP)|*.BMP|(*.GIF)|*.GIF"),
                  {{QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)"), {"*.JPG", "*.BMP", "*.GIF"}},
                   {QStringLiteral("(*.JPG)"), {"*.JPG"}},
                   {QStringLiteral("(*.BMP)"), {"*.BMP"}},
                   {QStringLiteral("(*.GIF)"), {"*.GIF"}}}},
        ParseCase{"Empty", QString(), {}},
        ParseCase{"DescriptionWithoutPatterns", QStringLiteral("所有文件"), {}},
        ParseCase{"OddLastPartDropped", QStringLiteral("文本|*.txt|图片"), {{QStringLiteral("文本"), {"*.txt"}}}},
        ParseCase{"BlanksAroundPatterns", QStringLiteral("Pictures| *.png ; ;*.jpeg "),
                  {{QStringLiteral("Pictures"), {"*.png", "*.jpeg"}}}},
        ParseCase{"EmptyDescriptionKept", QStringLiteral("|*.*"), {{QString(), {"*.*"}}}}),
    [](const ::testing::TestParamInfo<ParseCase>& c) { return c.param.name; });

struct PatternCase {
    std::string name;
    QString pattern;
    QString rewritten;
    QStringList matching;
    QStringList notMatching;
};

class CaseInsensitivePattern : public ::testing::TestWithParam<PatternCase> {};

// The rewritten pattern matches in any letter case even for a matcher that
// compares letters exactly.
TEST_P(CaseInsensitivePattern, MatchesNamesInAnyLetterCase)
{
    const PatternCase& c = GetParam();
    const QString rewritten = platform::caseInsensitivePattern(c.pattern);
    EXPECT_EQ(rewritten, c.rewritten);
    // The wildcard is matched case-sensitively, so letter case can be ignored only through the
    // bracket pairs in the rewritten pattern. fromWildcard anchors the expression to the whole
    // name, which is why "photo.jpg.txt" must fail.
    const QRegularExpression exact = QRegularExpression::fromWildcard(rewritten, Qt::CaseSensitive);
    for (const QString& name : c.matching)
        EXPECT_TRUE(exact.match(name).hasMatch()) << name.toStdString();
    for (const QString& name : c.notMatching)
        EXPECT_FALSE(exact.match(name).hasMatch()) << name.toStdString();
}

// In "IMG_?1.bmp" the question mark takes exactly one character: "img_01.bmp" fits, while in
// "img_1.bmp" it uses up the 1 and finds a dot where the pattern wants another 1. A bracket
// expression already present is copied as it stands, and only the letters after it gain pairs.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseInsensitivePattern,
    ::testing::Values(
        PatternCase{"Extension", QStringLiteral("*.JPG"), QStringLiteral("*.[jJ][pP][gG]"),
                    {"photo.jpg", "PHOTO.JPG", "Scan.Jpg", ".jpg"}, {"photo.jpeg", "photo.jpg.txt", "photojpg"}},
        PatternCase{"DigitsAndMarksStay", QStringLiteral("IMG_?1.bmp"), QStringLiteral("[iI][mM][gG]_?1.[bB][mM][pP]"),
                    {"img_01.bmp", "IMG_X1.BMP"}, {"img_1.bmp", "img_02.bmp"}},
        PatternCase{"BracketExpressionKept", QStringLiteral("*.[Jj]PG"), QStringLiteral("*.[Jj][pP][gG]"),
                    {"a.jpg", "a.JPG"}, {"a.xpg"}},
        PatternCase{"Everything", QStringLiteral("*.*"), QStringLiteral("*.*"), {"a.b", "A.B"}, {"ab"}},
        PatternCase{"ChineseName", QStringLiteral("照片*.GIF"), QStringLiteral("照片*.[gG][iI][fF]"),
                    {"照片1.gif", "照片.GIF"}, {"相片.gif"}}),
    [](const ::testing::TestParamInfo<PatternCase>& c) { return c.param.name; });

TEST(FileDialogSeam, WithoutDialogsEveryRequestIsCancelled)
{
    platform::OpenFileRequest request;
    request.filters = platform::parseFilterText(QStringLiteral("(*.BMP)|*.BMP"));
    // This relies on no script being in place. An empty path is how a cancelled dialog is
    // reported.
    const platform::OpenFileAnswer answer = platform::fileDialogs().getOpenFileName(request);
    EXPECT_TRUE(answer.path.isEmpty());
}

TEST(FileDialogSeam, ScriptRecordsRequestsAnswersInTurnAndRestoresTheSeam)
{
    // Taken before the script exists, so that the last check can tell whether the very same object
    // is back.
    platform::FileDialogs* before = &platform::fileDialogs();
    {
        // Constructing the script puts it in place, and leaving the block takes it out again, even
        // when a failed ASSERT returns early.
        platform::ScopedFileDialogScript script;
        EXPECT_EQ(&platform::fileDialogs(), &script);
        // One answer for two requests: the first call uses it up, and the second gets an empty
        // path.
        script.answers = {{QStringLiteral("/photos/a.bmp"), 2}};
        platform::OpenFileRequest request;
        request.filterIndex = 1;
        EXPECT_EQ(platform::fileDialogs().getOpenFileName(request).path, QStringLiteral("/photos/a.bmp"));
        const platform::OpenFileAnswer second = platform::fileDialogs().getOpenFileName(request);
        EXPECT_TRUE(second.path.isEmpty()) << "answers used up: cancelled";
        // Both calls are recorded, including the one that found no answer left. The size is
        // asserted before the first entry is read.
        ASSERT_EQ(script.requests.size(), 2);
        EXPECT_EQ(script.requests[0].filterIndex, 1);
    }
    EXPECT_EQ(&platform::fileDialogs(), before);
}

} // namespace
