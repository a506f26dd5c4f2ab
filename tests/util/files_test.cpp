// VBFile's text files, folders and numbered names against real files.
#include "util/codepage.h"
#include "util/report.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include "support/asnobody.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The case tables hold narrow UTF-8 literals, and this turns them into QString before they are
// passed on or compared, so Chinese names and lines arrive as characters.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Each test runs on a new fixture object and so gets an empty folder of its own, which keeps the
// free and taken names of one test out of the next. Qt calls that prepare or check files take
// native(); paths handed to VBFile take system(). Mixing the two up would test a different name,
// since a backslash is an ordinary character in a Linux file name.
class FilesTest : public ::testing::Test {
protected:
    // Fatal failures here stop the test body from running. Code page 936 has to be set before any
    // case with Chinese text, because the expected bytes, such as D6 D0 CE C4 for 中文, hold only in
    // that page.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(codepage::setCurrent(936));
    }

    // The native path of name inside the temporary folder.
    QString native(const QString& name) const { return dir_.filePath(name); }
    // The same path in the system's backslash form.
    QString system(const QString& name) const { return winpath::fromNative(native(name)); }

    // Makes the parent folders as needed and replaces any earlier content. The assertions need a
    // void function and return only from it: the calling test goes on with the failure already
    // recorded.
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        // mkpath also succeeds when the folder is already there, so names directly in the
        // temporary folder pass as well.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(native(name)).absolutePath()));
        QFile f(native(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // The marker text keeps a missing or unreadable file apart from an empty one. Without it, a
    // case that expects an empty file would pass when no file was written.
    QByteArray readBytes(const QString& name) const
    {
        QFile f(native(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // Existing content is lost, and missing parent folders are made, which the case with
    // Model/Temp/Temp.bmp depends on.
    void touch(const QString& name) const { writeBytes(name, QByteArray()); }

    // The folder is made when the fixture is constructed, before SetUp checks it, and removed with
    // its content when the fixture is destroyed.
    QTemporaryDir dir_;
};

// ---- InputText: line ends ----

struct LineCase {
    // Becomes part of the test's name, so it must be unique within the table and use only letters,
    // digits and underscores.
    const char* name;
    // Raw file content, written without any conversion, so the line ends are exactly those spelled
    // in the case.
    QByteArray bytes;
    QStringList lines;
};

// GoogleTest finds this overload through the argument's type and prints the case name in place of
// a dump of the object.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputTextLines : public FilesTest, public ::testing::WithParamInterface<LineCase> {};

// The bytes go to disk first and are read back through VBFile, so code page decoding and line
// splitting are checked together.
TEST_P(InputTextLines, CarriageReturnEndsALineLoneLineFeedDoesNot)
{
    const LineCase& c = GetParam();
    writeBytes(QStringLiteral("in.txt"), c.bytes);
    EXPECT_EQ(VBFile().InputText(system(QStringLiteral("in.txt"))), c.lines);
}

// A carriage return ends a line and takes one directly following line feed with it. In "a\r\r\nb"
// the first return ends "a", the second ends an empty line together with its line feed, and "b" is
// left: three lines. A line end at the end of the file opens no further line, so "\r\n" alone is
// one empty line, while an empty file has none. A line feed with no return before it stays in the
// text.
INSTANTIATE_TEST_SUITE_P(
    VBFile, InputTextLines,
    ::testing::Values(
        LineCase{"ThreeCrLfLinesAndAnUnterminatedFourth", QByteArray("one\r\ntwo\r\nthree\r\nfour"),
                 {"one", "two", "three", "four"}},
        LineCase{"FourthLineEndingWithCrLf", QByteArray("a\r\nb\r\nc\r\nd\r\n"), {"a", "b", "c", "d"}},
        LineCase{"FifthEmptyLineCounts", QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n"), {"a", "b", "c", "d", ""}},
        LineCase{"LineFeedsOnlyGiveOneLine", QByteArray("a\nb\nc\n"), {"a\nb\nc\n"}},
        LineCase{"LoneCarriageReturns", QByteArray("a\rb\rc"), {"a", "b", "c"}},
        LineCase{"CarriageReturnThenCrLf", QByteArray("a\r\r\nb"), {"a", "", "b"}},
        LineCase{"LineFeedBeforeCarriageReturnStays", QByteArray("a\n\rb"), {"a\n", "b"}},
        LineCase{"OnlyCrLf", QByteArray("\r\n"), {""}},
        LineCase{"SpacesAtBothEndsStay", QByteArray("  x y  \r\n\t z\r\n"), {"  x y  ", "\t z"}},
        LineCase{"EmptyFile", QByteArray(), {}},
        LineCase{"AnsiCodePage", QByteArray("\xD6\xD0\xCE\xC4\r\nok"), {u("中文"), "ok"}}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

// Failure gives the same empty list as an empty file, so the list alone does not tell a caller
// which of them it met.
TEST_F(FilesTest, InputTextOfAMissingFileOrAFolderIsEmpty)
{
    EXPECT_TRUE(VBFile().InputText(system(QStringLiteral("missing.ini"))).isEmpty());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    EXPECT_TRUE(VBFile().InputText(system(QStringLiteral("folder"))).isEmpty());
}

// The permission bits stop an ordinary user but not root, so the test has two routes. An ordinary
// user calls InputText directly; root hands the file to another account and makes the call as that
// account.
TEST_F(FilesTest, InputTextOfAnUnreadableFileIsEmpty)
{
    writeBytes(QStringLiteral("locked.txt"), "secret\r\n");
    // Write permission alone remains, so an ordinary owner can no longer open the file for
    // reading.
    QFile::setPermissions(native(QStringLiteral("locked.txt")), QFileDevice::WriteOwner);
    // Trying to open the file shows whether this process is bound by the mode, which is more
    // direct than looking at its user id.
    QFile probe(native(QStringLiteral("locked.txt")));
    if (!probe.open(QIODevice::ReadOnly)) {
        EXPECT_TRUE(VBFile().InputText(system(QStringLiteral("locked.txt"))).isEmpty());
        return;
    }
    // Root reads any file: the file is nobody's, and nobody reads it.
    const std::optional<passwd> nobody = testsupport::nobodyAccount();
    if (!nobody)
        GTEST_SKIP() << "running with the power to read any file, and no account without it";
    // QTemporaryDir makes its folder accessible to its owner only; other accounts need the search
    // permission to reach the file inside.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    const auto linesAsNobody = [&] {
        // The number of lines serves as the exit status: 1 when the single line was read, 0 when
        // nothing was.
        return testsupport::exitStatusAs(*nobody, [&] { return int(VBFile().InputText(system(QStringLiteral("locked.txt"))).size()); });
    };
    // The file is readable at first, for the control run that follows.
    if (!testsupport::giveTo(*nobody, native(QStringLiteral("locked.txt")), S_IRUSR | S_IWUSR))
        GTEST_SKIP() << "root here may not give a file to nobody";
    // Without this control a later 0 could simply mean that the folder is out of reach, and the
    // test would pass for the wrong reason.
    if (linesAsNobody() != 1)
        GTEST_SKIP() << "nobody cannot reach the test's folder";
    // Only the read permission goes away between the two runs, so a change from 1 line to 0 comes
    // from it.
    ASSERT_TRUE(testsupport::giveTo(*nobody, native(QStringLiteral("locked.txt")), S_IWUSR));
    EXPECT_EQ(linesAsNobody(), 0);
}

// ---- OutputText ----

struct OutputCase {
    const char* name;
    // Bytes already in the file before the call, which show whether old content is dropped.
    QByteArray before; // "<none>" for no file
    QStringList lines;
    // The whole file, byte for byte, so a leftover tail or a missing line end shows up.
    QByteArray after;
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputTextCases : public FilesTest, public ::testing::WithParamInterface<OutputCase> {};

// Both the returned success and the bytes on disk are checked, since either could be right without
// the other.
TEST_P(OutputTextCases, WritesEachLineWithCrLfInTheAnsiCodePage)
{
    const OutputCase& c = GetParam();
    // An empty text could not stand for "no file", because writing it would create an empty one;
    // hence the marker.
    if (c.before != "<none>")
        writeBytes(QStringLiteral("out.txt"), c.before);
    EXPECT_TRUE(VBFile().OutputText(system(QStringLiteral("out.txt")), c.lines));
    EXPECT_EQ(readBytes(QStringLiteral("out.txt")), c.after);
}

// Every text gets its own CRLF, the last one included. An empty list therefore gives 0 bytes, but
// a list with one empty text gives 2. In ReplacesLongerContent 16 old bytes become the 3 bytes of
// "x\r\n", which shows that the file is cut and not just overwritten from the start.
INSTANTIATE_TEST_SUITE_P(
    VBFile, OutputTextCases,
    ::testing::Values(OutputCase{"TwoTexts", "<none>", {"first", "second"}, "first\r\nsecond\r\n"},
                      OutputCase{"ReplacesLongerContent", "0123456789abcdef", {"x"}, "x\r\n"},
                      OutputCase{"EmptyListCreatesAnEmptyFile", "<none>", {}, ""},
                      OutputCase{"EmptyListEmptiesAFile", "old content\r\n", {}, ""},
                      OutputCase{"EmptyTextIsALine", "<none>", {""}, "\r\n"},
                      OutputCase{"ChineseInTheAnsiCodePage", "<none>", {u("考生")}, "\xBF\xBC\xC9\xFA\r\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& p) { return std::string(p.param.name); });

// The trip is lossless because none of the texts holds a carriage return and all their characters
// exist in the code page. The empty third line survives because it is written with a line end of
// its own.
TEST_F(FilesTest, OutputTextThenInputTextGivesTheLinesBack)
{
    const QStringList lines{u("服务器"), "  padded  ", "", "last"};
    ASSERT_TRUE(VBFile().OutputText(system(QStringLiteral("round.txt")), lines));
    EXPECT_EQ(VBFile().InputText(system(QStringLiteral("round.txt"))), lines);
}

// Success for an empty list does not prove that a file exists: the same path that fails for one
// line returns true for none.
TEST_F(FilesTest, OutputTextIntoAMissingFolderFailsButAnEmptyListStillSucceeds)
{
    EXPECT_FALSE(VBFile().OutputText(system(QStringLiteral("no/such/out.txt")), {"x"}));
    EXPECT_TRUE(VBFile().OutputText(system(QStringLiteral("no/such/out.txt")), {}));
    // Neither call may create the missing parent folders as a side effect.
    EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("no"))));
}

// ---- OutputUtf8 ----

TEST_F(FilesTest, OutputUtf8WritesTheByteOrderMarkAndNoLineEnd)
{
    ASSERT_TRUE(VBFile().OutputUtf8(system(QStringLiteral("u.txt")), QStringLiteral("abc")));
    // The literal is in two parts because a, b and c are hex digits and would otherwise be read as
    // part of the escape before them. The file is 6 bytes long: 3 for the mark and 3 for the text.
    EXPECT_EQ(readBytes(QStringLiteral("u.txt")), QByteArray("\xEF\xBB\xBF" "abc"));
}

TEST_F(FilesTest, OutputUtf8ReplacesAnExistingFile)
{
    writeBytes(QStringLiteral("u.txt"), "a much longer old content");
    // The line end belongs to the given text here and must pass through unchanged, neither doubled
    // nor dropped.
    ASSERT_TRUE(VBFile().OutputUtf8(system(QStringLiteral("u.txt")), u("中\r\n")));
    EXPECT_EQ(readBytes(QStringLiteral("u.txt")), QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\r\n"));
}

// Unlike the test of the unreadable file, this one has no branch for root: the call is expected to
// refuse there too, although the mode would not stop root from opening the file.
TEST_F(FilesTest, OutputUtf8LeavesAReadOnlyFileAlone)
{
    writeBytes(QStringLiteral("ro.txt"), "keep");
    ASSERT_TRUE(QFile::setPermissions(native(QStringLiteral("ro.txt")), QFileDevice::ReadOwner));
    EXPECT_FALSE(VBFile().OutputUtf8(system(QStringLiteral("ro.txt")), QStringLiteral("new")));
    EXPECT_EQ(readBytes(QStringLiteral("ro.txt")), QByteArray("keep"));
}

// Another user's file in one's own folder: the folder would let it be
// deleted, but the file's owner has not let the caller write it.
TEST_F(FilesTest, OutputUtf8LeavesAFileTheCallerMayNotWriteAlone)
{
    // Only root can give the folder away and then take on another user's identity in the child.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the file and its folder to different users";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // A second folder is used because its ownership changes, and dir_ stays with the user running
    // the test.
    QTemporaryDir theirs;
    ASSERT_TRUE(theirs.isValid());
    const QString file = theirs.filePath(QStringLiteral("owned.txt"));
    {
        // The inner scope closes the file, so its content is on disk before the permissions change
        // and the child starts.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root's");
    }
    // Others may read the file but not write it, so the child meets a refusal to write and not a
    // file it cannot see.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    // As owner of the folder, nobody could delete the file and create a new one of the same name.
    // That way around the file's permissions is what the call must not take.
    ASSERT_EQ(::chown(QFile::encodeName(theirs.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(theirs.path()).constData(), 0755), 0);
    // Output still buffered at the fork would exist in both processes and could appear twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit. Returning would run the remaining tests a second time
    // and let its copies of the temporary folders delete the real ones.
    if (child == 0) {
        // The group has to change first: once the user id is no longer root's, the process may not
        // change its group.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(3);
        ::_exit(VBFile().OutputUtf8(winpath::fromNative(file), QStringLiteral("new")) ? 1 : 0);
    }
    int status = 0;
    // Waiting comes before the file is looked at, so the child has finished whatever it was going
    // to do.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally and was not killed by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was replaced; 3: the user could not be changed";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("root's"));
    // Content alone would not reveal a new file with the same bytes; the owner would, since a file
    // created by the child would belong to nobody.
    EXPECT_EQ(QFileInfo(file).ownerId(), 0u);
}

// The parent folder is not made on demand; a caller has to create it first.
TEST_F(FilesTest, OutputUtf8IntoAMissingFolderFails)
{
    EXPECT_FALSE(VBFile().OutputUtf8(system(QStringLiteral("none/u.txt")), QStringLiteral("abc")));
}

// ---- CreateDir ----

class CreateDirTest : public FilesTest {
protected:
    // The base part runs first because it checks the folder. The reporter then collects messages,
    // so a test can count them.
    void SetUp() override
    {
        FilesTest::SetUp();
        // The reporter keeps a pointer to this fixture, so it must not stay installed after the
        // test.
        previous_ = report::setReporter([this](const QString& text) { reported_.append(text); });
    }
    // Puts back the earlier reporter before the fixture is destroyed; otherwise the next report
    // would write into a dead object.
    void TearDown() override { report::setReporter(previous_); }

    QStringList reported_;
    report::Reporter previous_;
};

// CreateDir takes its argument by reference and changes it, so the test keeps a copy of the given
// text to compare with. Three levels are missing here: app, Model and Temp.
TEST_F(CreateDirTest, MakesEveryMissingLevelAndAppendsTheBackslash)
{
    QString path = system(QStringLiteral("app")) + QStringLiteral("\\Model\\Temp");
    const QString given = path;
    ASSERT_TRUE(VBFile().CreateDir(path));
    EXPECT_EQ(path, given + QLatin1Char('\\'));
    EXPECT_TRUE(QFileInfo(native(QStringLiteral("app/Model/Temp"))).isDir());
    EXPECT_TRUE(reported_.isEmpty());
}

TEST_F(CreateDirTest, ExistingFolderChangesNothing)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("app/Model/Temp")));
    writeBytes(QStringLiteral("app/Model/Temp/Temp.bmp"), "BM");
    // This path already ends with a backslash, which must not be doubled.
    QString path = system(QStringLiteral("app/Model/Temp")) + QLatin1Char('\\');
    const QString given = path;
    EXPECT_TRUE(VBFile().CreateDir(path));
    EXPECT_EQ(path, given);
    EXPECT_EQ(readBytes(QStringLiteral("app/Model/Temp/Temp.bmp")), QByteArray("BM"));
    // The full listing shows that nothing was added beside the existing file.
    EXPECT_EQ(QDir(native(QStringLiteral("app/Model/Temp"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{"Temp.bmp"});
    EXPECT_TRUE(reported_.isEmpty());
}

// The walk stops at the first level that cannot be a folder: one report for Model, and no second
// one for Temp below it.
TEST_F(CreateDirTest, AFileInTheWayFailsReportsAndKeepsTheLevelsBefore)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("app")));
    touch(QStringLiteral("app/Model"));
    QString path = system(QStringLiteral("app")) + QStringLiteral("\\Model\\Temp");
    EXPECT_FALSE(VBFile().CreateDir(path));
    // This must be fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(reported_.size(), 1);
    EXPECT_TRUE(reported_.first().contains(QStringLiteral("Model"))) << reported_.first().toStdString();
    EXPECT_TRUE(QFileInfo(native(QStringLiteral("app/Model"))).isFile());
}

// As with the unreadable file, root is not held by the permissions and has to run the call as
// another account.
TEST_F(CreateDirTest, AFailureHalfwayKeepsTheFoldersAlreadyMade)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("locked")));
    // Without write permission the folder can be entered and listed, but nothing can be created in
    // it.
    ASSERT_TRUE(QFile::setPermissions(native(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = system(QStringLiteral("locked")) + QStringLiteral("\\a\\b");
    // One failure reported, and the folders above it kept.
    const auto failsOnce = [&] {
        QString p = path;
        return !VBFile().CreateDir(p) && reported_.size() == 1 && QFileInfo(native(QStringLiteral("locked"))).isDir();
    };
    // A real attempt tells whether the process is bound by the mode. If it succeeds, the probe
    // folder has to go again before the actual check.
    if (!QDir(native(QStringLiteral("locked"))).mkdir(QStringLiteral("probe"))) {
        EXPECT_TRUE(failsOnce());
    } else {
        // Root writes any folder: the folder is nobody's, and nobody makes the path.
        ASSERT_TRUE(QDir(native(QStringLiteral("locked"))).rmdir(QStringLiteral("probe")));
        const std::optional<passwd> nobody = testsupport::nobodyAccount();
        if (!nobody)
            GTEST_SKIP() << "running with the power to write any folder, and no account without it";
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        if (!testsupport::giveTo(*nobody, native(QStringLiteral("locked")), S_IRUSR | S_IXUSR))
            GTEST_SKIP() << "root here may not give a folder to nobody";
        // Confirms that the other account can see the folder at all; otherwise a failure of
        // CreateDir would prove nothing about the missing write permission.
        if (testsupport::exitStatusAs(*nobody, [&] { return QFileInfo(native(QStringLiteral("locked"))).isDir() ? 0 : 1; }) != 0)
            GTEST_SKIP() << "nobody cannot reach the test's folder";
        EXPECT_EQ(testsupport::exitStatusAs(*nobody, [&] { return failsOnce() ? 0 : 1; }), 0);
        // Checked from this process, which can see whether the other one left a partial path
        // behind.
        EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("locked/a"))));
    }
    QFile::setPermissions(native(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner);
}

// The single backslash is a level and the closing separator at once, so nothing is created and
// nothing appended.
TEST_F(CreateDirTest, TheRootLevelAlreadyExists)
{
    QString path = QStringLiteral("\\");
    EXPECT_TRUE(VBFile().CreateDir(path));
    EXPECT_EQ(path, QStringLiteral("\\"));
    EXPECT_TRUE(reported_.isEmpty());
}

// ---- NotRepeatFilePath / NotRepeatFolderPath ----

struct RepeatCase {
    const char* name;
    // Made with touch, so a name may include folders that do not exist yet.
    QStringList files;   // made in the folder first
    QStringList folders; // made in the folder first
    // Relative to the temporary folder and in backslash form, as is the expected text.
    const char* given;
    const char* expected;
};

void PrintTo(const RepeatCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotRepeatFilePathCases : public FilesTest, public ::testing::WithParamInterface<RepeatCase> {};

// The same base stands before the given and the expected text, so a failure can only come from the
// name or from a changed folder part.
TEST_P(NotRepeatFilePathCases, NumbersFromTheGivenName)
{
    const RepeatCase& c = GetParam();
    for (const QString& f : c.files)
        touch(f);
    for (const QString& f : c.folders)
        ASSERT_TRUE(QDir(dir_.path()).mkpath(f));
    const QString base = winpath::fromNative(dir_.path()) + QLatin1Char('\\');
    EXPECT_EQ(VBFile().NotRepeatFilePath(base + u(c.given)), base + u(c.expected));
}

// Candidates are tried from 1 upward and the first free one wins: with (1) and (5) taken the
// result is (2), not (6). The number is added to the name as given, so a taken Temp(1).bmp becomes
// Temp(1)(1).bmp. Only files count as taken; a folder of the same name does not block it.
INSTANTIATE_TEST_SUITE_P(
    VBFile, NotRepeatFilePathCases,
    ::testing::Values(RepeatCase{"FreeNameUnchanged", {}, {}, "Temp.bmp", "Temp.bmp"},
                      RepeatCase{"FirstNumber", {"Temp.bmp"}, {}, "Temp.bmp", "Temp(1).bmp"},
                      RepeatCase{"FirstGapWins", {"Temp.bmp", "Temp(1).bmp", "Temp(5).bmp"}, {}, "Temp.bmp",
                                 "Temp(2).bmp"},
                      RepeatCase{"NumbersDoNotPileUp", {"Temp.bmp", "Temp(1).bmp", "Temp(2).bmp"}, {}, "Temp.bmp",
                                 "Temp(3).bmp"},
                      RepeatCase{"GivenNumberedNameNumbersAgain", {"Temp(1).bmp"}, {}, "Temp(1).bmp",
                                 "Temp(1)(1).bmp"},
                      RepeatCase{"FolderOfTheNameDoesNotCount", {}, {"Temp.bmp"}, "Temp.bmp", "Temp.bmp"},
                      RepeatCase{"NumberedFolderDoesNotCount", {"Temp.bmp"}, {"Temp(1).bmp"}, "Temp.bmp", "Temp(1).bmp"},
                      RepeatCase{"NameWithoutExtension", {"Temp"}, {}, "Temp", "Temp(1)"},
                      RepeatCase{"InASubfolder", {"Model/Temp/Temp.bmp"}, {}, "Model\\Temp\\Temp.bmp",
                                 "Model\\Temp\\Temp(1).bmp"}),
    [](const ::testing::TestParamInfo<RepeatCase>& p) { return std::string(p.param.name); });

class NotRepeatFolderPathCases : public FilesTest, public ::testing::WithParamInterface<RepeatCase> {};

// Mirror of the file version: here only existing folders make a name taken.
TEST_P(NotRepeatFolderPathCases, NumbersFromTheGivenName)
{
    const RepeatCase& c = GetParam();
    for (const QString& f : c.files)
        touch(f);
    for (const QString& f : c.folders)
        ASSERT_TRUE(QDir(dir_.path()).mkpath(f));
    const QString base = winpath::fromNative(dir_.path()) + QLatin1Char('\\');
    EXPECT_EQ(VBFile().NotRepeatFolderPath(base + u(c.given)), base + u(c.expected));
}

// The number goes to the very end, even after a dot: v1.2 becomes v1.2(1), where the file rule
// would give v1(1).2.
INSTANTIATE_TEST_SUITE_P(
    VBFile, NotRepeatFolderPathCases,
    ::testing::Values(RepeatCase{"FreeNameUnchanged", {}, {}, "Out", "Out"},
                      RepeatCase{"FirstGapWins", {}, {"Out", "Out(1)", "Out(3)"}, "Out", "Out(2)"},
                      RepeatCase{"FileOfTheNameDoesNotCount", {"Out"}, {}, "Out", "Out"},
                      RepeatCase{"DotIsNoExtension", {}, {"v1.2"}, "v1.2", "v1.2(1)"}),
    [](const ::testing::TestParamInfo<RepeatCase>& p) { return std::string(p.param.name); });

// The search has an upper limit and throws when it is used up, so callers must expect an exception
// besides a path.
TEST_F(FilesTest, NotRepeatFilePathFailsPastTheLastNumber)
{
    touch(QStringLiteral("Temp.bmp"));
    // Takes every number up to the limit of 32767; one gap would be found and returned, and
    // nothing would be thrown.
    for (int n = 1; n <= 32767; ++n)
        touch(QStringLiteral("Temp(%1).bmp").arg(n));
    EXPECT_THROW(VBFile().NotRepeatFilePath(system(QStringLiteral("Temp.bmp"))), std::overflow_error);

    // Freeing just the last number shows that the limit itself is still tried.
    ASSERT_TRUE(QFile::remove(native(QStringLiteral("Temp(32767).bmp"))));
    EXPECT_EQ(VBFile().NotRepeatFilePath(system(QStringLiteral("Temp.bmp"))), system(QStringLiteral("Temp(32767).bmp")));
}

// Compares addresses, because two separate objects could behave alike and go unnoticed.
TEST(VBFileInstance, IsShared)
{
    EXPECT_EQ(&VBFile::instance(), &VBFile::instance());
}

} // namespace
