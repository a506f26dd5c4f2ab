// Name splitters, path cleaning, numbered candidates and the path conversion:
// all on system-form texts, taken exactly as written.
#include "util/paths.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Decodes the UTF-8 literals of the tables, so both inputs and expected texts go through the same
// conversion.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// One input with the expected result of six splitters, side by side because they treat a missing
// dot or backslash differently. The initialisers are positional, so the field order must match the
// column order of the table.
struct SplitCase {
    const char* name;
    const char* input;
    // What follows the last dot of the entire text, or the entire text when there is no dot.
    // Folders are not set apart: C:\a.b\Temp gives b\Temp.
    const char* nameToExpand;
    // What stands before that same dot, so C:\a.b\Temp is cut to C:\a; text without a dot stays
    // whole.
    const char* nameToShort;
    // What follows the last backslash; empty when the text ends with one, and the whole text when
    // it has none.
    const char* pathToNameLong;
    // The folder is cut off before the dot is looked for, so a dot in a folder name does no harm:
    // C:\a.b\Temp gives Temp.
    const char* pathToNameShort;
    // Agrees with nameToExpand in every row, including those where the only dot is in a folder or
    // there is none.
    const char* pathToNameExpand;
    // Keeps the closing backslash, so a file name can be appended directly; empty when the text
    // has no backslash.
    const char* toPath;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class Splitters : public ::testing::TestWithParam<SplitCase> {};

// The splitters work on text alone: none of these paths has to exist, and a forward slash does not
// count as a separator.
TEST_P(Splitters, TakeTheLastSeparatorOfTheTextAsWritten)
{
    const SplitCase& c = GetParam();
    const VBFile file;
    const QString input = u(c.input);
    EXPECT_EQ(file.NameToExpand(input), u(c.nameToExpand));
    EXPECT_EQ(file.NameToShort(input), u(c.nameToShort));
    EXPECT_EQ(file.PathToNameLong(input), u(c.pathToNameLong));
    EXPECT_EQ(file.PathToNameShort(input), u(c.pathToNameShort));
    EXPECT_EQ(file.PathToNameExpand(input), u(c.pathToNameExpand));
    EXPECT_EQ(file.ToPath(input), u(c.toPath));
}

// Columns: NameToExpand, NameToShort, PathToNameLong, PathToNameShort, PathToNameExpand, ToPath.
INSTANTIATE_TEST_SUITE_P(
    VBFile, Splitters,
    ::testing::Values(
        SplitCase{"FullWindowsPath", R"(C:\App\Model\Temp\Temp.bmp)", "bmp", R"(C:\App\Model\Temp\Temp)", "Temp.bmp",
                  "Temp", "bmp", R"(C:\App\Model\Temp\)"},
        SplitCase{"ConvertedLinuxFolder", R"(\home\u\app\Model\Config.ini)", "ini", R"(\home\u\app\Model\Config)",
                  "Config.ini", "Config", "ini", R"(\home\u\app\Model\)"},
        SplitCase{"BareName", "Temp.bmp", "bmp", "Temp", "Temp.bmp", "Temp", "bmp", ""},
        SplitCase{"BareNameWithoutDot", "README", "README", "README", "README", "README", "README", ""},
        SplitCase{"TwoDotsTakeTheLast", R"(D:\x\archive.tar.gz)", "gz", R"(D:\x\archive.tar)", "archive.tar.gz",
                  "archive.tar", "gz", R"(D:\x\)"},
        SplitCase{"NameEndingWithDot", R"(D:\x\name.)", "", R"(D:\x\name)", "name.", "name", "", R"(D:\x\)"},
        SplitCase{"DotInFolderOnly", R"(C:\a.b\Temp)", R"(b\Temp)", "C:\\a", "Temp", "Temp", R"(b\Temp)", R"(C:\a.b\)"},
        SplitCase{"TrailingBackslash", R"(C:\App\)", R"(C:\App\)", R"(C:\App\)", "", "", R"(C:\App\)", R"(C:\App\)"},
        SplitCase{"ForwardSlashIsNoSeparator", "C:/App/x.txt", "txt", "C:/App/x", "C:/App/x.txt", "C:/App/x", "txt",
                  ""},
        SplitCase{"ChineseName", R"(C:\考生\照片.jpg)", "jpg", R"(C:\考生\照片)", "照片.jpg", "照片", "jpg",
                  R"(C:\考生\)"},
        SplitCase{"EmptyText", "", "", "", "", "", "", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

struct CleanCase {
    const char* name;
    const char* input;
    const char* expected;
};

class CheckFilePath : public ::testing::TestWithParam<CleanCase> {};

// The result comes back twice, as the return value and in the argument. Both are checked because a
// caller may use either, and the argument therefore has to be a variable.
TEST_P(CheckFilePath, RemovesForbiddenCharactersAndWritesTheResultBack)
{
    const CleanCase& c = GetParam();
    QString path = u(c.input);
    const QString result = VBFile().CheckFilePath(path);
    EXPECT_EQ(result, u(c.expected));
    EXPECT_EQ(path, u(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    VBFile, CheckFilePath,
    ::testing::Values(CleanCase{"TwoQuestionMarksKeepColonAndBackslash", R"(C:\a?b\c?.txt)", R"(C:\ab\c.txt)"},
                      CleanCase{"EveryForbiddenCharacter", "a\nb\rc*d?e\"f|g<h>i", "abcdefghi"},
                      CleanCase{"SlashesAndColonsStay", R"(C:/x\y:z)", R"(C:/x\y:z)"},
                      CleanCase{"OnlyForbidden", "**?" "?<>|\"\r\n", ""},
                      CleanCase{"TabAndSpaceStay", "a\tb c", "a\tb c"},
                      CleanCase{"CleanTextUnchanged", R"(\work\demo\Model\Temp\Temp.bmp)",
                                R"(\work\demo\Model\Temp\Temp.bmp)"}),
    [](const ::testing::TestParamInfo<CleanCase>& p) { return std::string(p.param.name); });

struct CountCase {
    const char* name;
    const char* text;
    qsizetype count;
    // Counted from 1; asking for number 0 finds nothing.
    qsizetype n;
    // A position counted from 1, which leaves 0 free to mean "not found". It has to be reduced by
    // one before use as a QString index.
    qsizetype nth;
};

class CountAndFind : public ::testing::TestWithParam<CountCase> {};

// The two belong together: every n from 1 to the count has a position, and any other n gives 0.
TEST_P(CountAndFind, BackslashLevels)
{
    const CountCase& c = GetParam();
    const QChar backslash = QLatin1Char('\\');
    EXPECT_EQ(paths::countStr(u(c.text), backslash), c.count);
    EXPECT_EQ(paths::findNth(u(c.text), c.n, backslash), c.nth);
}

INSTANTIATE_TEST_SUITE_P(Paths, CountAndFind,
                         ::testing::Values(CountCase{"FirstOfFour", R"(C:\App\Model\Temp\)", 4, 1, 3},
                                           CountCase{"LastOfFour", R"(C:\App\Model\Temp\)", 4, 4, 18},
                                           CountCase{"PastTheLast", R"(C:\App\Model\Temp\)", 4, 5, 0},
                                           CountCase{"ZerothIsNone", R"(C:\App\)", 2, 0, 0},
                                           CountCase{"RootOnly", R"(\)", 1, 1, 1},
                                           CountCase{"Adjacent", R"(\\server\share)", 3, 2, 2},
                                           CountCase{"None", "name.txt", 0, 1, 0},
                                           CountCase{"Empty", "", 0, 1, 0}),
                         [](const ::testing::TestParamInfo<CountCase>& p) { return std::string(p.param.name); });

// One path and number with both results, to show where the file and the folder form part ways.
struct NumberCase {
    const char* name;
    const char* path;
    int n;
    // The number goes before the last dot of the name, or to the end when the name has no dot.
    const char* file;
    // The number goes to the end in every case, as a dot in a folder name starts no extension.
    const char* folder;
};

class Numbered : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbered, IsBuiltFromTheGivenPath)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(paths::numberedFilePath(u(c.path), c.n), u(c.file));
    EXPECT_EQ(paths::numberedFolderPath(u(c.path), c.n), u(c.folder));
}

// In C:\a.b\Temp the dot belongs to the folder, so the file form must look only behind the last
// backslash; otherwise the number would land inside the folder name. A closing dot still counts as
// one: Temp. becomes Temp(1).
INSTANTIATE_TEST_SUITE_P(
    Paths, Numbered,
    ::testing::Values(NumberCase{"TempBitmap", R"(C:\App\Model\Temp\Temp.bmp)", 1, R"(C:\App\Model\Temp\Temp(1).bmp)",
                                 R"(C:\App\Model\Temp\Temp.bmp(1))"},
                      NumberCase{"LargeNumber", R"(\work\Temp.bmp)", 32767, R"(\work\Temp(32767).bmp)",
                                 R"(\work\Temp.bmp(32767))"},
                      NumberCase{"TwoDots", R"(\x\a.tar.gz)", 2, R"(\x\a.tar(2).gz)", R"(\x\a.tar.gz(2))"},
                      NumberCase{"NoExtension", R"(\x\Temp)", 3, R"(\x\Temp(3))", R"(\x\Temp(3))"},
                      NumberCase{"DotInFolderNotInName", R"(C:\a.b\Temp)", 1, R"(C:\a.b\Temp(1))", R"(C:\a.b\Temp(1))"},
                      NumberCase{"NameEndingWithDot", R"(\x\Temp.)", 1, R"(\x\Temp(1).)", R"(\x\Temp.(1))"},
                      NumberCase{"BareName", "Temp.bmp", 4, "Temp(4).bmp", "Temp.bmp(4)"}),
    [](const ::testing::TestParamInfo<NumberCase>& p) { return std::string(p.param.name); });

struct ConversionCase {
    const char* name;
    const char* system;
    const char* native;
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Each pair is checked in both directions. That works because no system text here contains a
// forward slash and no native text a backslash.
TEST_P(Conversion, TurnsOnlyTheSeparators)
{
    const ConversionCase& c = GetParam();
    EXPECT_EQ(winpath::toNative(u(c.system)), u(c.native));
    EXPECT_EQ(winpath::fromNative(u(c.native)), u(c.system));
}

// Drive letters, dot-dot levels and spaces are passed through as text: nothing is resolved,
// shortened or looked up on disk.
INSTANTIATE_TEST_SUITE_P(
    WinPath, Conversion,
    ::testing::Values(ConversionCase{"ConfigurationFile", R"(\home\u\app\Model\Config.ini)", "/home/u/app/Model/Config.ini"},
                      ConversionCase{"FolderLevel", R"(\work\)", "/work/"},
                      ConversionCase{"Root", R"(\)", "/"},
                      ConversionCase{"DriveLetterStaysText", R"(C:\App)", "C:/App"},
                      ConversionCase{"SpacesDotsAndChinese", R"(\a b\..\考 生\x.y)", "/a b/../考 生/x.y"},
                      ConversionCase{"RelativeName", "Temp.bmp", "Temp.bmp"}),
    [](const ::testing::TestParamInfo<ConversionCase>& p) { return std::string(p.param.name); });

// With mixed separators the conversion cannot be undone: \a/b\c becomes /a/b/c, and going back
// gives \a\b\c. Code that needs the original text has to keep it.
TEST(WinPath, SlashInsideASystemPathStays)
{
    EXPECT_EQ(winpath::toNative(u(R"(\a/b\c)")), u("/a/b/c"));
    EXPECT_EQ(winpath::fromNative(u(R"(/a\b)")), u(R"(\a\b)"));
}

} // namespace
