// The application folder: option, environment, executable; and how its
// system-form path reaches the files below it.
#include "support/scoped.h"
#include "util/appfolder.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// canonicalFilePath follows the /proc/self/exe link to the running test binary, so cases that fall
// back to the executable expect the folder holding this test program.
QString executableFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

enum class Expect { OptionFolder, EnvFolder, Executable };

struct ChoiceCase {
    const char* name;
    QStringList arguments; // "OPT" stands for the option folder
    // Whether QUENMOOR_APP_DIR names env_ during the case. With it set beside a valid option, the
    // option must still win.
    bool setEnv;
    Expect expect;
    // The expected return value of initialise. False reports a malformed option, not the lack of a
    // folder: "--app-dir" without a value returns false and still selects the environment folder.
    bool wellFormed;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Choice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // A failed ASSERT here keeps the test body from running, so no case compares against the path
    // of a folder that was never created.
    void SetUp() override
    {
        ASSERT_TRUE(option_.isValid());
        ASSERT_TRUE(env_.isValid());
    }
    QTemporaryDir option_;
    QTemporaryDir env_;
};

TEST_P(Choice, OptionThenEnvironmentThenExecutable)
{
    const ChoiceCase& c = GetParam();
    QStringList arguments;
    for (const QString& a : c.arguments) {
        // replace changes the string in place, so it works on a copy of the const parameter. It
        // also acts inside a word: "--app-dir=OPT" becomes "--app-dir=" followed by the folder.
        QString word = a;
        arguments.append(word.replace(QStringLiteral("OPT"), option_.path()));
    }
    // The variable has to be in place before initialise runs. A case without it passes a null
    // QByteArray, unlike the empty but non-null one in EmptyEnvironmentVariableCountsAsUnset.
    const testsupport::ScopedEnvironment env("QUENMOOR_APP_DIR", c.setEnv ? QFile::encodeName(env_.path()) : QByteArray());
    EXPECT_EQ(appfolder::initialise(arguments), c.wellFormed);
    const QString expected = c.expect == Expect::OptionFolder ? option_.path()
                             : c.expect == Expect::EnvFolder  ? env_.path()
                                                              : executableFolder();
    // nativePath is compared with a cleaned path because initialise is expected to normalise
    // whichever source it took.
    EXPECT_EQ(appfolder::nativePath(), QDir::cleanPath(expected));
}

INSTANTIATE_TEST_SUITE_P(
    AppFolder, Choice,
    ::testing::Values(ChoiceCase{"OptionWinsOverEnvironment", {"quenmoor", "--app-dir", "OPT"}, true,
                                 Expect::OptionFolder, true},
                      ChoiceCase{"OptionWithEquals", {"quenmoor", "--app-dir=OPT"}, false, Expect::OptionFolder, true},
                      ChoiceCase{"OptionAmongOthers", {"quenmoor", "-x", "--app-dir", "OPT", "more"}, false,
                                 Expect::OptionFolder, true},
                      ChoiceCase{"LastOptionCounts", {"quenmoor", "--app-dir", "/nowhere", "--app-dir", "OPT"}, false,
                                 Expect::OptionFolder, true},
                      ChoiceCase{"EnvironmentWithoutOption", {"quenmoor"}, true, Expect::EnvFolder, true},
                      ChoiceCase{"ExecutableWithoutEither", {"quenmoor"}, false, Expect::Executable, true},
                      ChoiceCase{"OptionWithoutValueFallsBack", {"quenmoor", "--app-dir"}, true, Expect::EnvFolder,
                                 false},
                      ChoiceCase{"OptionWithEmptyValueFallsBack", {"quenmoor", "--app-dir="}, false,
                                 Expect::Executable, false},
                      ChoiceCase{"OtherOptionNamesDoNotCount", {"quenmoor", "--app-directory", "OPT"}, true,
                                 Expect::EnvFolder, true}),
    [](const ::testing::TestParamInfo<ChoiceCase>& p) { return std::string(p.param.name); });

TEST(AppFolder, EmptyEnvironmentVariableCountsAsUnset)
{
    const testsupport::ScopedEnvironment env("QUENMOOR_APP_DIR", QByteArray(""));
    // An empty argument list, without even a program name, must be accepted as "no option given".
    appfolder::initialise({});
    EXPECT_EQ(appfolder::nativePath(), executableFolder());
}

TEST(AppFolder, RelativeFolderIsTakenAgainstTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("app")));
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the result is checked.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    appfolder::initialise({QStringLiteral("--app-dir"), QStringLiteral("./app/../app/")});
    // The folder is restored before nativePath is asked. The relative option must therefore
    // already have been resolved inside initialise; resolving it later would give a path below the
    // old folder.
    QDir::setCurrent(before);
    EXPECT_EQ(appfolder::nativePath(), QDir::cleanPath(dir.filePath(QStringLiteral("app"))));
}

TEST(AppFolder, SystemFormHasBackslashesAndNoTrailingOne)
{
    appfolder::initialise({QStringLiteral("--app-dir"), QStringLiteral("/work/demo/")});
    EXPECT_EQ(appfolder::nativePath(), QStringLiteral("/work/demo"));
    EXPECT_EQ(appfolder::path(), QStringLiteral("\\work\\demo"));

    // The root keeps its slash in native form, but its system form is empty. Callers append
    // "\\Model\\..." to path(), so the root gives "\\Model\\..." without a doubled backslash.
    appfolder::initialise({QStringLiteral("--app-dir"), QStringLiteral("/")});
    EXPECT_EQ(appfolder::nativePath(), QStringLiteral("/"));
    EXPECT_EQ(appfolder::path(), QString());
}

TEST(AppFolder, TheConfigurationPathReachesTheFileBelowTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("demo app/Model")));
    {
        // The inner block closes the file on leaving, so its buffered bytes are on disk before
        // VBFile reads them.
        QFile f(dir.filePath(QStringLiteral("demo app/Model/Config.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("l1\r\nl2\r\nl3\r\nl4\r\n");
    }
    appfolder::initialise({QStringLiteral("--app-dir"), dir.filePath(QStringLiteral("demo app"))});
    const QString configPath = appfolder::path() + QStringLiteral("\\Model\\Config.ini");
    EXPECT_FALSE(configPath.contains(QLatin1Char('/')));
    EXPECT_EQ(winpath::toNative(configPath), dir.filePath(QStringLiteral("demo app/Model/Config.ini")));
    // Four CR LF endings give exactly four entries: the last ending does not open a fifth, empty
    // line.
    EXPECT_EQ(VBFile().InputText(configPath), (QStringList{"l1", "l2", "l3", "l4"}));

    QString temp = appfolder::path() + QStringLiteral("\\Model\\Temp");
    ASSERT_TRUE(VBFile().CreateDir(temp));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("demo app/Model/Temp"))).isDir());
    // No backslash is put between the two parts, so the name is "TempTemp.bmp" beside the Temp
    // folder. Nothing of that name exists, and the path comes back unchanged.
    EXPECT_EQ(VBFile().NotRepeatFilePath(temp + QStringLiteral("Temp.bmp")), temp + QStringLiteral("Temp.bmp"));
}

} // namespace
