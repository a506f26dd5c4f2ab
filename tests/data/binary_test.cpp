// Binary field storage on both engines: files into the photo column of the
// applicant table and back, byte for byte, in 2048-byte chunks with the
// remainder first; null and zero-length values; failures and their one box.
#include "support/dbfixture.h"
#include "support/picturefiles.h"

#include "data/vbdboper.h"
#include "util/appfolder.h"
#include "util/winpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

// Sends files into the photo column and back through the database object's file methods, and
// checks the bytes, the chunk sizes, the files left on disk and the boxes shown. SaveImage works
// through SaveFile and a row update, OpenImage through OpenFile. The fixture prepares a temporary
// program folder and an applicant "A"; its setStored and stored use plain bound SQL, so a value
// can be planted or read without the methods under test. Paths are handed to those methods in
// Windows form and turned back for direct file access. This printer stands in the global
// namespace, where QString lives, so that GoogleTest finds it and failures show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using testsupport::Engine;
using testsupport::EngineTest;

namespace {

const QString kPhoto = QStringLiteral("照片");

// The same seed gives the same bytes, so a failure can be repeated. The buffer may start
// uninitialised because the loop writes each position.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator g(seed);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char(g.generate() & 0xff);
    return b;
}

// Every chunk SaveFile appends, while the object lives.
class ChunkLog {
public:
    // The observer belongs to the class and not to one database object, and the lambda holds this.
    // It must not outlive the log.
    ChunkLog() { m_previous = VBDbOper::SetChunkObserver([this](qint64 size) { sizes.push_back(size); }); }
    // Putting the previous observer back lets logs nest, as long as they end in reverse order, as
    // local objects do.
    ~ChunkLog() { VBDbOper::SetChunkObserver(m_previous); }
    // A copy would restore the observer a second time, while the registered lambda went on filling
    // the first object's list.
    ChunkLog(const ChunkLog&) = delete;
    ChunkLog& operator=(const ChunkLog&) = delete;
    std::vector<qint64> sizes;

private:
    VBDbOper::ChunkObserver m_previous;
};

class BinaryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base has skipped, the database can't be counted on, so nothing below may run.
        if (IsSkipped())
            return;
        database->loadSchema();
        // The folder for unnamed pictures has to exist before OpenImage is asked to write one
        // there.
        ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("Model/Temp")));
        appfolder::initialise({QStringLiteral("test"), QStringLiteral("--app-dir"), app.path()});
        // Only the key is filled in, so tests start from a row whose photo is null.
        addApplicant(QStringLiteral("A"));
    }
    void TearDown() override
    {
        // The path is held outside the fixture, so it is reset before the temporary directory is
        // deleted along with the fixture.
        appfolder::initialise({});
        EngineTest::TearDown();
    }

    // Names are quoted by the database object and not by hand, so the same SQL text serves both
    // engines.
    QString table() const { return oper->QuoteName(QStringLiteral("考生")); }
    QString id() const { return oper->QuoteName(QStringLiteral("身份证号码")); }
    QString photo() const { return oper->QuoteName(kPhoto); }

    void addApplicant(const QString& key)
    {
        ASSERT_TRUE(oper->Query(QStringLiteral("insert into %1 (%2) values (?)").arg(table(), id()), nullptr, true,
                                {db::Param::textValue(key)}));
    }
    // The query submission runs: the applicant's number and photo, the number bound.
    QString photoQuery() const { return QStringLiteral("select %1, %2 from %3 where %1 = ?").arg(id(), photo(), table()); }
    // One value is enough: photoQuery names the key column twice, but its SQL has a single
    // placeholder.
    static db::Params of(const QString& key) { return {db::Param::textValue(key)}; }

    // The stored value; a null QVariant for null.
    QVariant stored(const QString& key)
    {
        auto rs = oper->QueryR(photoQuery(), false, of(key));
        // A missing row also comes back as a null QVariant, so this check is what tells it from a
        // null column. ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(rs && !rs->eof());
        return rs && !rs->eof() ? rs->field(kPhoto).value() : QVariant();
    }
    void setStored(const QString& key, const db::Param& value)
    {
        // The values follow the order of the placeholders: the photo first, then the key.
        ASSERT_TRUE(oper->Query(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(table(), photo(), id()), nullptr,
                                true, {value, db::Param::textValue(key)}));
    }
    QString file(const QString& name) const { return winpath::fromNative(files.filePath(name)); }
    QString native(const QString& systemPath) const { return winpath::toNative(systemPath); }
    QStringList temporaryFiles() const
    {
        // Hidden files are listed too, so a leftover whose name starts with a dot is noticed.
        return QDir(app.filePath(QStringLiteral("Model/Temp"))).entryList(QDir::Files | QDir::Hidden);
    }

    // The program folder and the test's own files are kept apart, so temporaryFiles never counts a
    // file that the test wrote itself.
    QTemporaryDir app;
    QTemporaryDir files;
};

// The first chunk is the size modulo 2048, or a full 2048 when nothing remains: 2049 bytes go as 1
// + 2048, and 2048 bytes as one chunk.
struct ChunkCase {
    const char* name;
    qint64 size;
    qint64 firstChunk;   // 0: no chunk at all
    qint64 chunkCount;   // the first, then 2048-byte chunks
};

// The file goes into the column through SaveImage (SaveFile and the row
// update) and comes back through OpenImage (OpenFile), each byte in place.
TEST_P(BinaryTest, FilesAreStoredInChunksRemainderFirstAndReadBackByteForByte)
{
    // The sizes sit on both sides of the chunk limit. The last, 2 << 20, is 2097152 bytes, exactly
    // 1024 chunks, so its first chunk is a full one.
    const ChunkCase cases[] = {
        {"Empty", 0, 0, 0},
        {"OneByte", 1, 1, 1},
        {"OneByteShortOfAChunk", 2047, 2047, 1},
        {"ExactlyOneChunk", 2048, 2048, 1},
        {"OneByteOverAChunk", 2049, 1, 2},
        {"TwoMegabytes", 2 << 20, 2048, 1024},
    };
    quint32 seed = 1;
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromUtf8(c.name);
        // A row for each case keeps one case's photo from passing for the next one's.
        addApplicant(key);
        const QByteArray bytes = randomBytes(c.size, seed++);
        QString in = file(key + QStringLiteral(".bin"));
        ASSERT_TRUE(testsupport::writeBytes(native(in), bytes));

        // Created inside the loop, so the list of sizes starts empty for each case.
        ChunkLog log;
        ASSERT_TRUE(oper->SaveImage(photoQuery(), kPhoto, in, nullptr, true, of(key)));
        EXPECT_EQ(in, file(key + QStringLiteral(".bin"))) << "a named file keeps its name";
        ASSERT_EQ(qint64(log.sizes.size()), c.chunkCount);
        // An empty file appends no chunk, and front() on an empty vector is undefined.
        if (c.chunkCount > 0) {
            EXPECT_EQ(log.sizes.front(), c.firstChunk);
            for (size_t i = 1; i < log.sizes.size(); ++i)
                ASSERT_EQ(log.sizes[i], 2048) << "chunk " << i;
        }

        QString out = file(key + QStringLiteral(".out"));
        if (c.size == 0) {
            // An empty file leaves the column as it was: null.
            EXPECT_TRUE(stored(key).isNull());
            EXPECT_FALSE(oper->OpenImage(photoQuery(), kPhoto, out, nullptr, true, of(key)));
            EXPECT_FALSE(QFileInfo::exists(native(out)));
            continue;
        }
        EXPECT_EQ(stored(key).toByteArray(), bytes);
        ASSERT_TRUE(oper->OpenImage(photoQuery(), kPhoto, out, nullptr, true, of(key)));
        EXPECT_EQ(out, file(key + QStringLiteral(".out")));
        EXPECT_EQ(testsupport::readBytes(native(out)), bytes);
        EXPECT_TRUE(QFileInfo::exists(native(in))) << "the caller's file stays";
    }
    // The calls above ran with the prompt on, so an empty list means that none of them reported a
    // failure, not even the false result for the null column.
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_P(BinaryTest, AShorterFileReplacesTheWholeStoredValue)
{
    // Appending to the old value would give 5010 bytes, and overwriting only its start would leave
    // 5000; the test accepts just the ten new ones.
    setStored(QStringLiteral("A"), db::Param::binaryValue(randomBytes(5000, 7)));
    QString in = file(QStringLiteral("short.bin"));
    ASSERT_TRUE(testsupport::writeBytes(native(in), "ten bytes!"));
    ASSERT_TRUE(oper->SaveImage(photoQuery(), kPhoto, in, nullptr, false, of(QStringLiteral("A"))));
    EXPECT_EQ(stored(QStringLiteral("A")).toByteArray(), QByteArray("ten bytes!"));
}

TEST_P(BinaryTest, SaveImageOnAQueryWithNoRowReturnsFalseAndWritesNothing)
{
    const QByteArray before = randomBytes(3000, 3);
    setStored(QStringLiteral("A"), db::Param::binaryValue(before));
    QString in = file(QStringLiteral("photo.bin"));
    ASSERT_TRUE(testsupport::writeBytes(native(in), randomBytes(100, 4)));
    ChunkLog log;
    EXPECT_FALSE(oper->SaveImage(photoQuery(), kPhoto, in, nullptr, false, of(QStringLiteral("nobody"))));
    EXPECT_TRUE(log.sizes.empty());
    EXPECT_EQ(stored(QStringLiteral("A")).toByteArray(), before);
    // SetUp added one row, so a count of 1 shows that no row was inserted for the unknown key.
    auto count = oper->QueryR(QStringLiteral("select count(*) from %1").arg(table()));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->field(0).value().toInt(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// The row written is found by its whole key: a query that leaves out a
// column of the key is refused, and no row is written, neither the one it
// selects nor the others that share the rest of the key.
TEST_P(BinaryTest, SaveImageOnAQueryWithoutTheWholeKeyFailsAndWritesNoRow)
{
    const bool pg = GetParam() == Engine::PostgreSQL;
    ASSERT_TRUE(oper->Query(QStringLiteral("create table ph (a integer, b integer, photo %1, primary key (a, b))")
                                .arg(pg ? QStringLiteral("bytea") : QStringLiteral("blob")),
                            nullptr, true));
    // Three rows share a = 1 and differ only in b, so an update that went by a alone would change
    // them all.
    for (int b = 1; b <= 3; ++b)
        ASSERT_TRUE(oper->Query(QStringLiteral("insert into ph values (1, ?, ?)"), nullptr, true,
                                {db::Param::numberValue(QString::number(b)), db::Param::binaryValue(QByteArray("old"))}));
    QString in = file(QStringLiteral("photo.bin"));
    ASSERT_TRUE(testsupport::writeBytes(native(in), QByteArray("new photo")));
    // The middle row is chosen, so a stray write would show on either side of it.
    const db::Params row{db::Param::numberValue(QStringLiteral("1")), db::Param::numberValue(QStringLiteral("2"))};
    // The first query leaves out b, the second both key columns. Each still selects exactly one
    // row, yet that must not be enough.
    for (const char* query : {"select a, photo from ph where a = ? and b = ?", "select photo from ph where a = ? and b = ?"}) {
        SCOPED_TRACE(query);
        // Cleared for each query, so the count of one below belongs to this call alone.
        boxes->shown.clear();
        EXPECT_FALSE(oper->SaveImage(QString::fromLatin1(query), QStringLiteral("photo"), in, nullptr, true, row));
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_TRUE(boxes->shown.front().text.contains(QStringLiteral("the key column")) && boxes->shown.front().text.contains(QStringLiteral("of table ph")))
            << boxes->shown.front().text.toStdString();
        auto rs = oper->QueryR(QStringLiteral("select photo from ph order by b"));
        ASSERT_TRUE(rs);
        for (; !rs->eof(); rs->moveNext())
            EXPECT_EQ(rs->field(0).value().toByteArray(), QByteArray("old"));
    }
    // With the whole key the one row is written.
    EXPECT_TRUE(oper->SaveImage(QStringLiteral("select a, b, photo from ph where a = ? and b = ?"), QStringLiteral("photo"),
                                in, nullptr, true, row));
    auto rs = oper->QueryR(QStringLiteral("select photo from ph order by b"));
    ASSERT_TRUE(rs);
    QList<QByteArray> photos;
    for (; !rs->eof(); rs->moveNext())
        photos << rs->field(0).value().toByteArray();
    // Sorted by b, the new photo has to stand second, with both neighbours untouched.
    EXPECT_EQ(photos, (QList<QByteArray>{"old", "new photo", "old"}));
}

// A text column goes to a file as its UTF-8, every byte of it.
TEST_P(BinaryTest, OpenFileOfATextColumnWritesItsWholeText)
{
    // Six characters of three UTF-8 bytes each make 18 bytes, so a length counted in characters
    // would cut the file to a third.
    const QString text = QStringLiteral("奖惩情况：无");
    const QString column = oper->QuoteName(QStringLiteral("奖惩情况"));
    ASSERT_TRUE(oper->Query(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(table(), column, id()), nullptr, true,
                            {db::Param::textValue(text), db::Param::textValue(QStringLiteral("A"))}));
    auto rs = oper->QueryR(QStringLiteral("select %1, %2 from %3 where %1 = ?").arg(id(), column, table()), false,
                           of(QStringLiteral("A")));
    ASSERT_TRUE(rs && !rs->eof());
    const QString out = file(QStringLiteral("text.out"));
    EXPECT_TRUE(oper->OpenFile(rs->field(QStringLiteral("奖惩情况")), out));
    EXPECT_EQ(testsupport::readBytes(native(out)), text.toUtf8());
}

// A null column writes no file and gives false; a zero-length value writes
// no file either, but is a stored value: true.
TEST_P(BinaryTest, NullAndZeroLengthValues)
{
    QString out = file(QStringLiteral("null.out"));
    EXPECT_FALSE(oper->OpenImage(photoQuery(), kPhoto, out, nullptr, true, of(QStringLiteral("A"))));
    EXPECT_FALSE(QFileInfo::exists(native(out)));
    // An empty name asks OpenImage for a temporary file. With a null column none may be left
    // behind.
    QString temp;
    EXPECT_FALSE(oper->OpenImage(photoQuery(), kPhoto, temp, nullptr, true, of(QStringLiteral("A"))));
    EXPECT_TRUE(temporaryFiles().isEmpty());

    // QByteArray("") is empty but not null, unlike a default QByteArray; the test needs a stored
    // value of length zero.
    setStored(QStringLiteral("A"), db::Param::binaryValue(QByteArray("")));
    const QVariant empty = stored(QStringLiteral("A"));
    ASSERT_FALSE(empty.isNull()) << "the engine keeps a zero-length value apart from null";
    EXPECT_TRUE(empty.toByteArray().isEmpty());
    out = file(QStringLiteral("empty.out"));
    EXPECT_TRUE(oper->OpenImage(photoQuery(), kPhoto, out, nullptr, true, of(QStringLiteral("A"))));
    EXPECT_FALSE(QFileInfo::exists(native(out)));
    temp.clear();
    EXPECT_TRUE(oper->OpenImage(photoQuery(), kPhoto, temp, nullptr, true, of(QStringLiteral("A"))));
    EXPECT_TRUE(temporaryFiles().isEmpty());

    auto rs = oper->QueryR(photoQuery(), false, of(QStringLiteral("A")));
    ASSERT_TRUE(rs);
    // Called directly, OpenFile gives false for the zero-length field where OpenImage gave true.
    // The prompt is on, and still no box may appear.
    EXPECT_FALSE(oper->OpenFile(rs->field(kPhoto), file(QStringLiteral("direct.out")), true));
    EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("direct.out"))));
    EXPECT_TRUE(boxes->shown.isEmpty()) << "null and empty are no failures to report";
}

// Without a box, OpenImage gives the caller the file: a numbered temporary
// file, the owner's alone, that stays.
TEST_P(BinaryTest, OpenImageWithoutABoxKeepsNumberedTemporaryFiles)
{
    const QByteArray bytes = randomBytes(4100, 5);
    setStored(QStringLiteral("A"), db::Param::binaryValue(bytes));
    const QString temp = winpath::fromNative(app.filePath(QStringLiteral("Model/Temp")));
    // A name of blanks counts as no name and is replaced by the path of the file that was made.
    QString first = QStringLiteral("  ");
    ASSERT_TRUE(oper->OpenImage(photoQuery(), kPhoto, first, nullptr, false, of(QStringLiteral("A"))));
    EXPECT_EQ(first, temp + QStringLiteral("\\Temp.bmp"));
    QString second;
    ASSERT_TRUE(oper->OpenImage(photoQuery(), kPhoto, second, nullptr, false, of(QStringLiteral("A"))));
    // The first file is still there, so the second gets the number (1) instead of overwriting it.
    EXPECT_EQ(second, temp + QStringLiteral("\\Temp(1).bmp"));
    for (const QString& f : {first, second}) {
        EXPECT_EQ(testsupport::readBytes(native(f)), bytes);
        // Qt reports the current user's rights next to the owner's, so those flags are masked out.
        // What remains must be the owner's read and write alone, with nothing for group or others.
        EXPECT_EQ(QFileInfo(native(f)).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST_P(BinaryTest, OpenFileCutsALongerFileToTheFieldsSize)
{
    setStored(QStringLiteral("A"), db::Param::binaryValue(QByteArray("new")));
    const QString out = file(QStringLiteral("old.out"));
    // Without the cut, 8997 of the old 9000 bytes would stay behind the three new ones.
    ASSERT_TRUE(testsupport::writeBytes(native(out), randomBytes(9000, 6)));
    auto rs = oper->QueryR(photoQuery(), false, of(QStringLiteral("A")));
    ASSERT_TRUE(rs);
    EXPECT_TRUE(oper->OpenFile(rs->field(kPhoto), out));
    EXPECT_EQ(testsupport::readBytes(native(out)), QByteArray("new"));
}

TEST_P(BinaryTest, SaveFileLeavesTheFieldAloneForAnEmptyFile)
{
    setStored(QStringLiteral("A"), db::Param::binaryValue(QByteArray("kept")));
    const QString empty = file(QStringLiteral("empty.bin"));
    ASSERT_TRUE(testsupport::writeBytes(native(empty), QByteArray()));
    auto rs = oper->QueryR(photoQuery(), false, of(QStringLiteral("A")));
    ASSERT_TRUE(rs);
    db::Field field = rs->field(kPhoto);
    // An empty file is no failure for SaveFile: it returns true and leaves the field unset, so the
    // update that follows must keep the old photo.
    EXPECT_TRUE(oper->SaveFile(field, empty, true));
    rs->update();
    EXPECT_EQ(stored(QStringLiteral("A")).toByteArray(), QByteArray("kept"));
}

// The call takes the prompt flag, so the same failure can be run once silently and once with its
// box.
struct FailureCase {
    const char* name;
    std::function<bool(bool prompt)> call;
};

// Every failure is false; with Prompt it is shown once, in the "错误信息" box
// with the error icon, never by the inner calls as well.
TEST_P(BinaryTest, FailuresShowOneErrorBoxOnlyWhenPrompted)
{
    const QString missing = file(QStringLiteral("missing.bin"));
    const QString present = file(QStringLiteral("present.bin"));
    ASSERT_TRUE(testsupport::writeBytes(native(present), randomBytes(3000, 8)));
    setStored(QStringLiteral("A"), db::Param::binaryValue(randomBytes(3000, 9)));
    // The lambdas capture by reference, which holds because the loop that runs them ends before
    // the locals do. Where a method takes the path by reference, the lambda gives it a fresh
    // string, so a changed path can't reach the second run.
    const FailureCase cases[] = {
        {"SaveImageOfAMissingFile", [&](bool p) {
             QString f = missing;
             return oper->SaveImage(photoQuery(), kPhoto, f, nullptr, p, of(QStringLiteral("A")));
         }},
        {"SaveImageWithoutFileOrBox", [&](bool p) {
             // With neither a file name nor a picture box there is nothing to take the bytes from.
             QString f;
             return oper->SaveImage(photoQuery(), kPhoto, f, nullptr, p, of(QStringLiteral("A")));
         }},
        {"SaveImageOnNoRow", [&](bool p) {
             QString f = present;
             return oper->SaveImage(photoQuery(), kPhoto, f, nullptr, p, of(QStringLiteral("nobody")));
         }},
        {"SaveImageOfAMissingColumn", [&](bool p) {
             QString f = present;
             return oper->SaveImage(photoQuery(), QStringLiteral("头像"), f, nullptr, p, of(QStringLiteral("A")));
         }},
        {"SaveImageOnAMissingTable", [&](bool p) {
             QString f = present;
             return oper->SaveImage(QStringLiteral("select * from no_such_table"), kPhoto, f, nullptr, p);
         }},
        {"OpenImageOnNoRow", [&](bool p) {
             // No name is given, so a temporary file would be the target; the check after the loop
             // shows that none is left.
             QString f;
             return oper->OpenImage(photoQuery(), kPhoto, f, nullptr, p, of(QStringLiteral("nobody")));
         }},
        {"OpenImageOfAMissingColumn", [&](bool p) {
             QString f;
             return oper->OpenImage(photoQuery(), QStringLiteral("头像"), f, nullptr, p, of(QStringLiteral("A")));
         }},
        {"OpenImageIntoAMissingFolder", [&](bool p) {
             QString f = file(QStringLiteral("no-such-folder/photo.bmp"));
             return oper->OpenImage(photoQuery(), kPhoto, f, nullptr, p, of(QStringLiteral("A")));
         }},
        {"SaveFileOfAMissingFile", [&](bool p) {
             auto rs = oper->QueryR(photoQuery(), false, of(QStringLiteral("A")));
             db::Field field = rs->field(kPhoto);
             // SaveFile is called without SaveImage around it, so it has to show the box itself.
             return oper->SaveFile(field, missing, p);
         }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        // The silent run comes first and must leave the list empty, so the single box counted
        // afterwards can only come from the prompted run.
        EXPECT_FALSE(c.call(false));
        EXPECT_TRUE(boxes->shown.isEmpty());
        EXPECT_FALSE(c.call(true));
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("错误信息"));
        EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Error);
        EXPECT_EQ(boxes->shown[0].buttons, platform::MessageButtons::Ok);
        EXPECT_FALSE(boxes->shown[0].text.trimmed().isEmpty());
    }
    EXPECT_TRUE(temporaryFiles().isEmpty());
    // The failed write must not have created the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("no-such-folder"))));
}

QUENMOOR_ON_BOTH_ENGINES(BinaryTest);

} // namespace
