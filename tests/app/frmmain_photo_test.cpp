// Picking the photo with 浏览: the dialog asked for the four filters in their
// order, starting with the one chosen last; cancelling and refused files
// leave the photo box as it was. One test drives Qt's real file dialog.
#include "app/frmmain.h"
#include "gifwriter.h"
#include "app/lookandfeel.h"
#include "data/vbdboper.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/imagebox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Stands in the global namespace, where QString lives, because GoogleTest finds PrintTo() by
// argument-dependent lookup. Moved into the unnamed namespace below it would no longer be found,
// and failed comparisons would not show the quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kTitle = QStringLiteral("提示");

// Fills the picture with one colour and sets a black pixel in every fourth column, in the row
// given by the column modulo the height. A 16 × 16 picture gets (0,0), (4,4), (8,8) and (12,12);
// in one of 101 × 77 the column 80 wraps to row 3. The height must not be zero, as it is the
// divisor.
QImage pattern(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < w; x += 4)
        image.setPixel(x, x % h, qRgb(0, 0, 0));
    return image;
}

// Each test gets a window of its own on a database object that is not opened, a recorder for the
// message boxes and a temporary folder for its pictures. The tests click the button, then look at
// the picture in the box and at what was recorded.
class PhotoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        // Tests close and destroy windows; without this, closing the last one could end the
        // application that the later tests share.
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<frmMain>(unopened);
        window->show();
        window->activateWindow();
        // Focus and key events need an active window, so a window that does not get there stops
        // the test here instead of failing later in a less clear way.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box = window->findChild<platform::widgets::ImageBox*>(QStringLiteral("Image1"));
        browse = window->findChild<QPushButton*>(QStringLiteral("Command12"));
        // A fatal failure in SetUp() keeps the test body from running, so the bodies use both
        // pointers without testing them.
        ASSERT_NE(box, nullptr);
        ASSERT_NE(browse, nullptr);
    }

    QString file(const QString& name) const { return dir.filePath(name); }
    QString savePicture(const QString& name, const QImage& image, const char* format) const
    {
        // Qt reads GIF files but has no writer for them, so the bytes come from the test's own
        // writer; the other formats go through QImage::save().
        if (QByteArray(format) == "GIF") {
            QFile f(file(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(testgif::write(image));
        } else {
            // The format is passed explicitly and does not depend on the suffix of the name.
            // EXPECT is used because the ASSERT macros cannot return from a function with a
            // result.
            EXPECT_TRUE(image.save(file(name), format));
        }
        return file(name);
    }

    // Members are destroyed in reverse order: the window goes first, while the database object it
    // was built with, the folder and the recorder still exist. Keep the window declared after
    // them.
    platform::ScopedMessageRecorder boxes;
    VBDbOper unopened;
    QTemporaryDir dir;
    std::unique_ptr<frmMain> window;
    platform::widgets::ImageBox* box = nullptr;
    QPushButton* browse = nullptr;
};

TEST_F(PhotoTest, DialogOffersTheFourFiltersAndStartsWithTheOneChosenLast)
{
    platform::ScopedFileDialogScript dialogs;
    const QString jpeg = savePicture(QStringLiteral("a.jpg"), pattern(30, 40, qRgb(10, 200, 10)), "JPEG");
    const QString bmp = savePicture(QStringLiteral("b.bmp"), pattern(50, 60, qRgb(200, 10, 10)), "BMP");
    // Each answer is a path and the index of the filter chosen; the empty path is a cancelled
    // dialog. The cancelled answer carries 1, unlike the 2 before it, so a record wrongly taken
    // from it would show in the fourth request.
    dialogs.answers = {{jpeg, 0}, {bmp, 2}, {QString(), 1}};

    QTest::mouseClick(browse, Qt::LeftButton);
    // The first opening of the run may start elsewhere only when an earlier
    // test of this process chose a filter: the record lives for the run.
    QTest::mouseClick(browse, Qt::LeftButton);
    QTest::mouseClick(browse, Qt::LeftButton);
    // Fatal, because the checks below index into the list of requests.
    ASSERT_EQ(dialogs.requests.size(), 3);
    const QList<platform::NameFilter> filters = {
        {QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)"), {"*.JPG", "*.BMP", "*.GIF"}},
        {QStringLiteral("(*.JPG)"), {"*.JPG"}},
        {QStringLiteral("(*.BMP)"), {"*.BMP"}},
        {QStringLiteral("(*.GIF)"), {"*.GIF"}},
    };
    for (const platform::OpenFileRequest& r : dialogs.requests) {
        EXPECT_EQ(r.filters, filters);
        EXPECT_EQ(r.owner, window.get());
    }
    // A request carries the choice made in the answer before it: the first answer chose 0, so the
    // second request starts with 0, and the second chose 2, so the third starts with 2.
    EXPECT_EQ(dialogs.requests[1].filterIndex, 0) << "the first filter was chosen";
    EXPECT_EQ(dialogs.requests[2].filterIndex, 2) << "the third filter was chosen";
    // The cancelled third opening leaves the record and the box as they were.
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(dialogs.requests[3].filterIndex, 2);
    // This is the size of the bitmap from the second answer; the 30 × 40 JPEG before it was
    // replaced, and neither later opening changed the box.
    EXPECT_EQ(box->picture().size(), QSize(50, 60));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

struct PickCase {
    std::string name;
    const char* format;   // nullptr: the file is written from bytes
    QSize size;
};

TEST_F(PhotoTest, BmpJpegAndGifPicturesAppearInTheBoxAtTheirOwnSize)
{
    platform::ScopedFileDialogScript dialogs;
    // The sizes all differ, so a picture left over from the round before cannot pass for the new
    // one. PNG is expected to load as well, although none of the four filters names it.
    const std::vector<PickCase> cases = {
        {"BMP", "BMP", {90, 120}}, {"JPEG", "JPEG", {101, 77}}, {"GIF", "GIF", {64, 64}}, {"PNG", "PNG", {12, 34}}};
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = savePicture(QStringLiteral("photo.%1").arg(c.name.c_str()).toLower(),
                                         pattern(c.size.width(), c.size.height(), qRgb(30, 60, 90)), c.format);
        // Replaces the list in each round, so that the one click below gets the one answer meant
        // for it.
        dialogs.answers = {{path, 0}};
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(box->picture().size(), c.size);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(PhotoTest, CancelLeavesTheBoxAsItWas)
{
    platform::ScopedFileDialogScript dialogs;
    dialogs.answers = {{savePicture(QStringLiteral("p.bmp"), pattern(20, 30, qRgb(1, 2, 3)), "BMP"), 0}, {QString(), 0}};
    QTest::mouseClick(browse, Qt::LeftButton);
    // QImage shares its data and copies it on write, so this keeps the pixels as they are now even
    // if the box is given another picture.
    const QImage before = box->picture();
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(box->picture(), before);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A bitmap whose header claims a picture of width × height pixels.
QByteArray bitmapClaiming(qint32 width, qint32 height)
{
    // Writes a real 2 × 2 bitmap and then overwrites its size in place. The file header takes 14
    // bytes and the info header starts with a 4-byte length, so the width stands at 18 and the
    // height at 22, both little-endian. The pixel data still covers four pixels.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pattern(2, 2, qRgb(0, 0, 0)).save(&buffer, "BMP");
    qToLittleEndian(width, bytes.data() + 18);
    qToLittleEndian(height, bytes.data() + 22);
    return bytes;
}

struct RefusedCase {
    std::string name;
    QString fileName;
    QByteArray content;
    QString message;
};

TEST_F(PhotoTest, FileThatIsNoReadablePictureOrTooLargeIsRefusedInABox)
{
    // The first three cases expect the message for unreadable files, the last the one for size.
    // Its header claims 16000 × 16000, or 256 million pixels, in a file of a few bytes, so the
    // claimed size has to be judged rather than a failure to read the pixels. The GIF passes its
    // length of 8 because its last byte is zero, where a plain C string would end.
    const std::vector<RefusedCase> cases = {
        {"TextNamedAsAPhoto", QStringLiteral("photo.jpg"), "this is a text, not a photo\n",
         QStringLiteral("所选文件不是可以读取的图片,请选择JPG、BMP或GIF格式的照片！")},
        {"EmptyFile", QStringLiteral("empty.bmp"), QByteArray(),
         QStringLiteral("所选文件不是可以读取的图片,请选择JPG、BMP或GIF格式的照片！")},
        {"CutOffGif", QStringLiteral("cut.gif"), QByteArray("GIF89a\x10\x00", 8),
         QStringLiteral("所选文件不是可以读取的图片,请选择JPG、BMP或GIF格式的照片！")},
        {"GigapixelClaim", QStringLiteral("huge.bmp"), bitmapClaiming(16000, 16000),
         QStringLiteral("所选图片过大,请选择较小的照片！")},
    };
    platform::ScopedFileDialogScript dialogs;
    // Puts a known picture in the box first, since a refusal has to leave the old picture there
    // and an empty box could not show that.
    dialogs.answers = {{savePicture(QStringLiteral("kept.bmp"), pattern(33, 44, qRgb(5, 5, 5)), "BMP"), 0}};
    QTest::mouseClick(browse, Qt::LeftButton);
    const QImage kept = box->picture();
    ASSERT_EQ(kept.size(), QSize(33, 44));
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(file(c.fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closed before the click, so that the bytes are in the file when the window reads it.
        f.close();
        // Cleared in each round, as the count below must be of this file's box alone.
        boxes.shown.clear();
        dialogs.answers = {{file(c.fileName), 0}};
        QTest::mouseClick(browse, Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].title, kTitle);
        EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(box->picture(), kept) << "the box keeps its picture";
    }
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PhotoTest, FileGoneBeforeTheAnswerArrivesChangesNothing)
{
    platform::ScopedFileDialogScript dialogs;
    // The file is named but not created. Unlike an unreadable file, a missing one is passed over
    // in silence: the box stays empty and no message is shown.
    dialogs.answers = {{file(QStringLiteral("gone.bmp")), 0}};
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_FALSE(box->hasPicture());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// ---- Qt's own dialog ----

// Runs steps one after the other from the event loop of the modal dialog that
// a click opens; a step returns true when it is done. Whatever is still open
// after the time allowed is closed, so a failing test cannot hang.
class Driver : public QObject {
public:
    using Step = std::function<bool()>;
    // Starts the clock and the first timer at once. The driver must be built before the click,
    // because the click does not return until the modal dialog is closed.
    explicit Driver(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_clock.start();
        schedule();
    }
    // Also true after the time ran out, since tick() then moves m_next to the end; stuckAt() tells
    // the two apart.
    bool finished() const { return m_next >= m_steps.size(); }
    QString stuckAt() const { return m_stuck; }

private:
    // Each look is a timer of its own, set before the step runs: a step that
    // opens a modal box of Qt's is still followed by the next look, from the
    // box's own event loop.
    void schedule() { QTimer::singleShot(20, this, [this] { tick(); }); }

    void tick()
    {
        if (finished())
            return;
        // After 20 seconds the step is noted and the modal widgets are closed from the top down,
        // which lets the blocked click return. No further timer is set on this path.
        if (m_clock.elapsed() > 20000) {
            m_stuck = QStringLiteral("step %1").arg(m_next);
            m_next = m_steps.size();
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        schedule();
        // A step that opens a nested event loop is still on the stack when the next tick comes.
        // That tick sets its timer and leaves, so a step is not entered a second time while it
        // runs.
        if (m_running)
            return;
        m_running = true;
        const size_t step = m_next;
        // A step that returns false is tried again at the next tick. The second test matters when
        // a nested tick ran out of time during the step and has already set m_next to the end.
        if (m_steps[step]() && m_next == step)
            ++m_next;
        m_running = false;
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_running = false;
    QElapsedTimer m_clock;
    QString m_stuck;
};

// Null when no modal widget is open and also when the one in front is another kind, such as the
// message box of the dialog.
QFileDialog* openDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }

// The object names used here and below are those of Qt's own dialog widgets; a native dialog of
// the platform has no such children.
QPushButton* openButton(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

// The names the dialog lists in its current folder, once it has read it.
std::optional<QStringList> listed(QFileDialog* dialog)
{
    // Without a view or model there is no value; a folder the model has not read yet gives an
    // empty list, because QFileSystemModel gathers its entries in the background.
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model())
        return std::nullopt;
    const QModelIndex root = view->rootIndex();
    QStringList names;
    for (int r = 0; r < view->model()->rowCount(root); ++r)
        names << view->model()->index(r, 0, root).data().toString();
    // QString sorts by code unit, capitals before small letters, so the expected lists below have
    // OLD.BMP ahead of anim.gif whatever order the view uses.
    names.sort();
    return names;
}

TEST_F(PhotoTest, QtFileDialogShowsTheFiltersMatchesAnyCaseAndTakesOnlyAnExistingFile)
{
    // The dialog keeps its history in the user's settings: not the real ones.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    lookandfeel::installQtChinese(*qApp);
    platform::widgets::installFileDialogs();
    // Resets the installed dialogs from a destructor, because a failing ASSERT below returns from
    // the test early and later tests must not meet the real dialog.
    struct Restore {
        ~Restore() { platform::setFileDialogs(nullptr); }
    } restore;

    // Two of these names differ only in case, and the lists below expect both, so the temporary
    // folder must be on a case-sensitive file system.
    for (const char* name : {"photo.jpg", "PHOTO.JPG", "Scan.Jpg"})
        savePicture(QString::fromLatin1(name), pattern(16, 16, qRgb(1, 100, 1)), "JPEG");
    const QString bmp = savePicture(QStringLiteral("id.bmp"), pattern(70, 90, qRgb(120, 0, 0)), "BMP");
    savePicture(QStringLiteral("OLD.BMP"), pattern(8, 8, qRgb(0, 0, 0)), "BMP");
    savePicture(QStringLiteral("anim.gif"), pattern(8, 8, qRgb(0, 0, 0)), "GIF");
    QFile notes(file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a photo");
    notes.close();

    QStringList descriptions, underJpg, underAll, underBmp;
    QString openText, cancelText, notFoundBox;
    // Both flags start with the value that fails the checks below, so a step that did not run
    // cannot pass unnoticed.
    bool stayedOpenForMissing = false;
    bool openEnabledForMissing = true;
    QFileDialog* dialog = nullptr;
    QComboBox* types = nullptr;
    QLineEdit* name = nullptr;
    // Makes a step that is repeated until the dialog lists something. An empty list counts as not
    // read yet, so it suits only filters that match at least one file. The pointer is captured by
    // value because the parameter is gone when the step runs.
    auto await = [&](QStringList* into) {
        return [&, into] {
            const auto names = listed(dialog);
            if (!names || names->isEmpty())
                return false;
            *into = *names;
            return true;
        };
    };
    {
        Driver driver({
            [&] {
                dialog = openDialog();
                if (!dialog)
                    return false;
                types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                if (types) {
                    for (int i = 0; i < types->count(); ++i)
                        descriptions << types->itemText(i);
                }
                if (buttons && buttons->button(QDialogButtonBox::Cancel))
                    cancelText = buttons->button(QDialogButtonBox::Cancel)->text();
                if (openButton(dialog))
                    openText = openButton(dialog)->text();
                // The applicant goes to the folder of his photos, with the
                // first filter.
                dialog->setDirectory(dir.path());
                // The filter recorded by an earlier test of the process may be selected, so Home
                // goes to index 0 first. A key press makes the combo box emit activated(), as a
                // user's choice does; setCurrentIndex() would not.
                if (types)
                    QTest::keyClick(types, Qt::Key_Home);
                return true;
            },
            await(&underAll),
            [&] {
                QTest::keyClick(types, Qt::Key_Down);  // (*.JPG)
                return true;
            },
            await(&underJpg),
            [&] {
                QTest::keyClick(types, Qt::Key_Down);  // (*.BMP)
                return true;
            },
            await(&underBmp),
            [&] {
                name->setFocus();
                name->setText(QStringLiteral("missing.bmp"));
                openEnabledForMissing = openButton(dialog) && openButton(dialog)->isEnabled();
                // Enter may open a box of the dialog's own: pressed from an
                // event of its own, so that the next step can see the box.
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
                return true;
            },
            [&] {
                // The dialog says in a box of its own that there is no such file.
                auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // Until the box appears the active modal widget is still the dialog, the cast
                // gives null and the step is tried again.
                if (!warning)
                    return false;
                notFoundBox = warning->text();
                warning->accept();
                return true;
            },
            [&] {
                // The warning's own event loop has to end before the dialog is in front again;
                // typing the next name earlier would reach it too soon.
                if (QApplication::activeModalWidget() != dialog)
                    return false;
                stayedOpenForMissing = dialog->isVisible();
                name->setText(QStringLiteral("id.bmp"));
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
                return true;
            },
        });
        // Blocks until the dialog closes; the steps above run meanwhile from its event loop.
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_TRUE(driver.finished());
        EXPECT_TRUE(driver.stuckAt().isEmpty()) << driver.stuckAt().toStdString();
    }
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)"), QStringLiteral("(*.JPG)"),
                                         QStringLiteral("(*.BMP)"), QStringLiteral("(*.GIF)")}));
    EXPECT_EQ(underAll, (QStringList{"OLD.BMP", "PHOTO.JPG", "Scan.Jpg", "anim.gif", "id.bmp", "photo.jpg"}));
    EXPECT_EQ(underJpg, (QStringList{"PHOTO.JPG", "Scan.Jpg", "photo.jpg"})) << "any letter case";
    EXPECT_EQ(underBmp, (QStringList{"OLD.BMP", "id.bmp"}));
    EXPECT_TRUE(stayedOpenForMissing) << "a missing file is refused by the dialog";
    EXPECT_FALSE(openEnabledForMissing) << "its Open button is off for a name of no file";
    EXPECT_TRUE(notFoundBox.contains(QStringLiteral("missing.bmp"))) << notFoundBox.toStdString();
    EXPECT_TRUE(openText.contains(QStringLiteral("打开"))) << openText.toStdString();
    EXPECT_TRUE(cancelText.contains(QStringLiteral("取消"))) << cancelText.toStdString();
    EXPECT_EQ(box->picture().size(), QSize(70, 90)) << bmp.toStdString();

    // The next opening starts with (*.BMP); cancelling it changes nothing.
    int startedWith = -1;
    {
        Driver driver({
            [&] {
                dialog = openDialog();
                if (!dialog)
                    return false;
                types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                startedWith = types ? types->currentIndex() : -1;
                dialog->reject();
                return true;
            },
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_TRUE(driver.finished());
    }
    // Home chose index 0 and two Down keys led to 2, which was the filter when id.bmp was
    // accepted.
    EXPECT_EQ(startedWith, 2);
    EXPECT_EQ(box->picture().size(), QSize(70, 90));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
