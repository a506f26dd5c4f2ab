// Binary field storage: files and pictures between disk and binary columns.
#include "data/vbdboper.h"

#include "platform/pictures.h"
#include "util/appfolder.h"
#include "util/paths.h"
#include "util/vbfile.h"
#include "util/winpath.h"

#include <QFile>
#include <QFileInfo>

#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr qint64 kChunk = 2048;
// How often a temporary name is taken afresh when another program creates
// the chosen file between the choice and the creation.
constexpr int kTemporaryAttempts = 8;
// Temporary names are numbered in a signed 16-bit count, as NotRepeatFilePath's.
constexpr int kMaxTemporaryNumber = 32767;

// A failure of this file's own, with the description the user is shown.
struct Failure {
    QString description;
};

[[noreturn]] void fail(const QString& description) { throw Failure{description}; }

VBDbOper::ChunkObserver& chunkObserver()
{
    static VBDbOper::ChunkObserver observer;
    return observer;
}

// Blanks are spaces only, as everywhere in the system.
bool isBlank(const QString& s) { return s.count(QLatin1Char(' ')) == s.size(); }

bool isFile(const QString& systemPath) { return QFileInfo(winpath::toNative(systemPath)).isFile(); }

// Whether anything at all holds the name: a file, a folder, or a link,
// even one that leads nowhere.
bool held(const QString& systemPath)
{
    const QFileInfo info(winpath::toNative(systemPath));
    return info.exists() || info.isSymLink();
}

// The first free temporary picture file: Temp.bmp, Temp(1).bmp, ... The
// folder is shared by every local user, and NotRepeatFilePath passes over
// files alone: a folder or a link planted under a name is passed over too,
// or every exclusive creation of that name would fail.
QString temporaryPicture()
{
    const QString base = appfolder::path() + QStringLiteral("\\Model\\Temp\\Temp.bmp");
    QString candidate = VBFile().NotRepeatFilePath(base);
    for (int n = 1; held(candidate); ++n) {
        if (n > kMaxTemporaryNumber)
            throw std::overflow_error("Overflow: more than 32767 numbered names are taken");
        candidate = paths::numberedFilePath(base, n);
    }
    return candidate;
}

// Runs one of the methods' bodies and turns every failure into false, shown
// in the one "错误信息" box when Prompt is true.
template<typename Body>
bool reporting(bool Prompt, Body body)
{
    QString description;
    try {
        return body();
    } catch (const Failure& f) {
        description = f.description;
    } catch (const db::Error& e) {
        description = e.description();
    } catch (const std::overflow_error& e) {
        description = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc&) {
        description = QStringLiteral("There is not enough memory for the field's content.");
    }
    if (Prompt)
        VBDbOper::ShowError(description);
    return false;
}

void storeFile(db::Field& field, const QString& pathName)
{
    QFile file(winpath::toNative(pathName));
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("The file %1 cannot be opened: %2").arg(pathName, file.errorString()));
    const qint64 length = file.size();
    if (length == 0)
        return;
    const VBDbOper::ChunkObserver& observer = chunkObserver();
    auto append = [&](qint64 size) {
        const QByteArray chunk = file.read(size);
        if (chunk.size() != size)
            fail(QStringLiteral("The file %1 cannot be read whole: %2")
                     .arg(pathName, file.error() != QFileDevice::NoError ? file.errorString()
                                                                        : QStringLiteral("it became shorter while it was read")));
        field.appendChunk(chunk);
        if (observer)
            observer(size);
    };
    if (const qint64 remainder = length % kChunk; remainder > 0)
        append(remainder);
    for (qint64 n = length / kChunk; n > 0; --n)
        append(kChunk);
}

enum class Written {
    File,     // the file holds the field's bytes
    Nothing,  // null or zero-length: no file was written
    Taken,    // exclusive creation found the file already there
};

Written writeField(const db::Field& field, const QString& fileName, bool exclusive)
{
    if (field.isNull())
        return Written::Nothing;
    const qint64 size = field.actualSize();
    if (size <= 0)
        return Written::Nothing;
    QFile file(winpath::toNative(fileName));
    const bool existed = file.exists();
    if (exclusive && existed)
        return Written::Taken;
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    if (exclusive)
        mode |= QIODevice::NewOnly;
    if (!file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (exclusive && held(fileName))
            return Written::Taken;
        fail(QStringLiteral("The file %1 cannot be created: %2").arg(fileName, file.errorString()));
    }
    auto giveUp = [&](const QString& why) {
        file.close();
        if (!existed)
            file.remove();
        fail(why);
    };
    const QByteArray bytes = field.getChunk(size);
    if (bytes.size() != size)
        giveUp(QStringLiteral("The field %1 cannot be read whole: it gave %2 of its %3 bytes.")
                    .arg(field.name())
                    .arg(bytes.size())
                    .arg(size));
    if (file.write(bytes) != size || !file.flush())
        giveUp(QStringLiteral("The file %1 cannot be written: %2").arg(fileName, file.errorString()));
    file.close();
    return Written::File;
}

// Writes the field into a temporary picture file of its own, made with
// exclusive creation; myFileName receives the name.
Written writeTemporary(const db::Field& field, QString& myFileName)
{
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        myFileName = temporaryPicture();
        const Written w = writeField(field, myFileName, true);
        if (w != Written::Taken)
            return w;
    }
    fail(QStringLiteral("No temporary picture file can be created in %1: other programs keep taking the names.")
             .arg(appfolder::path() + QStringLiteral("\\Model\\Temp")));
}

// Writes the picture into a temporary picture file of its own; myFileName
// receives the name.
void saveTemporary(const QImage& picture, QString& myFileName)
{
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        myFileName = temporaryPicture();
        QString error;
        if (platform::pictures::saveBitmap(picture, winpath::toNative(myFileName),
                                           platform::pictures::Create::NewOnly, &error))
            return;
        if (!held(myFileName))
            fail(error);
    }
    fail(QStringLiteral("No temporary picture file can be created in %1: other programs keep taking the names.")
             .arg(appfolder::path() + QStringLiteral("\\Model\\Temp")));
}

// Removes the temporary file a method made, on every way out.
class MadeFile {
public:
    MadeFile() = default;
    ~MadeFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(winpath::toNative(m_path));
    }
    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    void set(const QString& systemPath) { m_path = systemPath; }

private:
    QString m_path;
};

} // namespace

VBDbOper::ChunkObserver VBDbOper::SetChunkObserver(ChunkObserver observer)
{
    return std::exchange(chunkObserver(), std::move(observer));
}

db::Recordset VBDbOper::OpenRows(const QString& SQL, const db::Params& Params,
                                 db::Recordset::BinaryValues binaryValues)
{
    db::Recordset rs;
    m_lastError.clear();
    if (!QueryRows(SQL, &rs, false, Params, binaryValues))
        fail(m_lastError.isEmpty() ? QStringLiteral("The query cannot be run: %1").arg(SQL) : m_lastError);
    if (rs.state() != 1)
        fail(QStringLiteral("The statement returns no rows: %1").arg(SQL));
    return rs;
}

bool VBDbOper::SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                         platform::ImageBox* myImageBox, bool Prompt, const db::Params& Params)
{
    MadeFile made;
    return reporting(Prompt, [&] {
        if (myFileName.isEmpty() && myImageBox) {
            // Saving without a picture never removes a stored photo.
            if (!myImageBox->hasPicture())
                return true;
            saveTemporary(myImageBox->picture(), myFileName);
            made.set(myFileName);
        }
        if (myFileName.isEmpty())
            fail(QStringLiteral("There is neither a file nor a picture to store."));
        if (!isFile(myFileName))
            fail(QStringLiteral("The file %1 does not exist.").arg(myFileName));
        // The stored value is replaced whole: it need not be fetched first.
        db::Recordset rs = OpenRows(SQL, Params, db::Recordset::BinaryValues::LeaveUnread);
        if (rs.eof())
            fail(QStringLiteral("The query selects no row to store the file in."));
        db::Field field = rs.field(FieldName);
        storeFile(field, myFileName);
        rs.update();
        return true;
    });
}

bool VBDbOper::OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                         platform::ImageBox* myImageBox, bool Prompt, const db::Params& Params)
{
    if (myImageBox)
        myImageBox->clearPicture();
    MadeFile made;
    return reporting(Prompt, [&] {
        const db::Recordset rs = OpenRows(SQL, Params, db::Recordset::BinaryValues::Read);
        const db::Field field = rs.field(FieldName);
        if (field.isNull()) {
            if (myImageBox)
                myImageBox->clearPicture();
            return false;
        }
        Written written;
        if (isBlank(myFileName)) {
            written = writeTemporary(field, myFileName);
            // Shown, the picture needs its file no more; without a box the
            // file is what the caller asked for.
            if (written == Written::File && myImageBox)
                made.set(myFileName);
        } else {
            written = writeField(field, myFileName, false);
        }
        // A zero-length value writes no file; an older file of the caller's
        // name must not be shown as if it were the column's picture.
        if (myImageBox && written == Written::File) {
            QString error;
            const QImage picture = platform::pictures::load(winpath::toNative(myFileName), &error);
            if (picture.isNull())
                fail(error);
            myImageBox->setPicture(picture);
        }
        return true;
    });
}

bool VBDbOper::SaveFile(db::Field& blobColumn, const QString& pathName, bool Prompt)
{
    return reporting(Prompt, [&] {
        storeFile(blobColumn, pathName);
        return true;
    });
}

bool VBDbOper::OpenFile(const db::Field& blobColumn, QString fileName, bool Prompt)
{
    return reporting(Prompt, [&] { return writeField(blobColumn, fileName, false) == Written::File; });
}
