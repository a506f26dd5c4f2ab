#pragma once
// The application window on a fresh database of each engine, driven through
// its controls' form names: applicants inserted as the office's tools would,
// the window opened for one of them in a given examination phase, and the
// stored row read back on a connection of its own.

#include "app/examparams.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "data/schema.h"
#include "data/vbdboper.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/textbox.h"
#include "support/dbfixture.h"
#include "util/appfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{';
    for (const QString& s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}

namespace mainwindowtest {

using testsupport::Engine;
using testsupport::TestDatabase;

inline const QString kNumber = QStringLiteral("150102199001011234");
inline const QString kOtherNumber = QStringLiteral("15010219850505432X");
inline const QString kPhaseRegistration = QStringLiteral("报名");
inline const QString kPhasePrinting = QStringLiteral("打印准考证");
inline const QString kPromptNoDatabase = QStringLiteral("提示:无法连接数据库,请稍后重试！");
inline const QString kSubmitted = QStringLiteral("提示：提交成功！");
inline const QString kSubmitFailed = QStringLiteral("提示：提交失败！");

// The application folder of the test process: its \Model\Temp takes the
// pictures on their way between the photo box and the database.
inline QString useTestAppFolder()
{
    static QTemporaryDir dir;
    static const bool chosen = [] {
        QDir(dir.path()).mkpath(QStringLiteral("Model/Temp"));
        return appfolder::initialise({QStringLiteral("test"), QStringLiteral("--app-dir"), dir.path()});
    }();
    EXPECT_TRUE(chosen);
    return dir.path() + QStringLiteral("/Model/Temp");
}

// A picture's bytes in a file format, as a file on disk would hold them.
inline QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A photo of w × h pixels with a pattern, so that pictures can be told apart.
inline QImage samplePhoto(int w, int h, QRgb tint = qRgb(200, 40, 40))
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x / 8 + y / 8) % 2 ? tint : qRgb(250, 250, 250));
    return image;
}

class MainWindowTest : public ::testing::TestWithParam<Engine> {
public:
    void SetUp() override
    {
        lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QApplication::setQuitOnLastWindowClosed(false);
        tempFolder = useTestAppFolder();
        database = std::make_unique<TestDatabase>(GetParam());
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        database->loadSchema(false);
        boxes = std::make_unique<platform::ScopedMessageRecorder>();
        dialogs = std::make_unique<platform::ScopedFileDialogScript>();
        oper = std::make_unique<VBDbOper>();
        ASSERT_TRUE(oper->OpenDataBase(database->connectionString(), false));
    }

    void TearDown() override
    {
        window.reset();
        oper.reset();
        dialogs.reset();
        boxes.reset();
        database.reset();
        examparams::set({}, {}, {});
    }

    // ---- The database, as the office's tools see it ----

    // The office's tools may keep the flags 审核, 通过 and 打印 as texts: the
    // applicant table is made again with text flag columns, so that any
    // spelling ("TRUE", "1", the empty text) is stored as written.
    void useTextFlags()
    {
        const db::Engine engine = GetParam() == Engine::SQLite ? db::Engine::SQLite : db::Engine::PostgreSQL;
        for (QString s : schema::statements(engine, false)) {
            if (!s.contains(QStringLiteral("考生")))
                continue;
            // The table is made again; its index goes with it and is made
            // again after it.
            if (s.contains(QStringLiteral("CREATE TABLE"))) {
                static const QRegularExpression flag(QStringLiteral("BOOLEAN NULL DEFAULT \\w+"));
                s.replace(flag, QStringLiteral("VARCHAR(20) NULL"));
                database->exec(QStringLiteral("DROP TABLE \"考生\""));
            }
            database->exec(s);
        }
        textFlags = true;
    }

    QString quoted(const QString& value) const
    {
        QString v = value;
        return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }

    // A registered applicant with the given column values (texts; flags as
    // "True"/"False" or null when absent).
    void insertApplicant(const QString& number, const QMap<QString, QString>& columns = {})
    {
        database->exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\") VALUES (%1, 'pw')").arg(quoted(number)));
        for (auto it = columns.begin(); it != columns.end(); ++it)
            setColumn(number, it.key(), it.value());
    }

    void setColumn(const QString& number, const QString& column, const std::optional<QString>& value)
    {
        const bool flag = column == u"审核" || column == u"通过" || column == u"打印";
        QString literal = value ? quoted(*value) : QStringLiteral("NULL");
        if (value && flag && !textFlags && GetParam() == Engine::SQLite)
            literal = value->toLower() == u"true" ? QStringLiteral("1") : value->toLower() == u"false" ? QStringLiteral("0") : literal;
        database->exec(QStringLiteral("UPDATE \"考生\" SET \"%1\" = %2 WHERE \"身份证号码\" = %3")
                           .arg(column, literal, quoted(number)));
    }

    void addEntry(const QString& field, const std::optional<QString>& value, int position)
    {
        database->exec(QStringLiteral("INSERT INTO \"词典\" (\"字段\", \"值\", \"编号\") VALUES (%1, %2, %3)")
                           .arg(quoted(field), value ? quoted(*value) : QStringLiteral("NULL"))
                           .arg(position));
    }

    // The stored row as texts (null as std::nullopt); empty when there is no row.
    QMap<QString, std::optional<QString>> storedRow(const QString& number)
    {
        VBDbOper reader;
        EXPECT_TRUE(reader.OpenDataBase(database->connectionString(), false));
        db::Recordset rs;
        EXPECT_TRUE(reader.Query(QStringLiteral("select * from \"考生\" where \"身份证号码\"=?"), &rs, false,
                                 {db::Param::textValue(number)}));
        QMap<QString, std::optional<QString>> row;
        if (rs.state() != 1 || rs.eof())
            return row;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const db::Field f = rs.field(i);
            if (f.isNull())
                row.insert(f.name(), std::nullopt);
            else if (f.value().typeId() == QMetaType::Bool)
                row.insert(f.name(), f.value().toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            else if (f.value().typeId() == QMetaType::QByteArray)
                row.insert(f.name(), QString::fromLatin1(f.value().toByteArray().toHex()));
            else
                row.insert(f.name(), f.value().toString());
        }
        return row;
    }

    // The bytes of 照片; std::nullopt for null or no row.
    std::optional<QByteArray> storedPhoto(const QString& number)
    {
        VBDbOper reader;
        EXPECT_TRUE(reader.OpenDataBase(database->connectionString(), false));
        db::Recordset rs;
        EXPECT_TRUE(reader.Query(QStringLiteral("select \"照片\" from \"考生\" where \"身份证号码\"=?"), &rs, false,
                                 {db::Param::textValue(number)}));
        if (rs.state() != 1 || rs.eof() || rs.field(0).isNull())
            return std::nullopt;
        const db::Field f = rs.field(0);
        return f.getChunk(f.actualSize());
    }

    void storePhoto(const QString& number, const QByteArray& bytes)
    {
        db::Connection c;
        c.setConnectionString(database->connectionString());
        c.open();
        c.execute(QStringLiteral("UPDATE \"考生\" SET \"照片\" = ? WHERE \"身份证号码\" = ?"),
                  {db::Param::binaryValue(bytes), db::Param::textValue(number)});
    }

    int rowCount()
    {
        VBDbOper reader;
        EXPECT_TRUE(reader.OpenDataBase(database->connectionString(), false));
        db::Recordset rs;
        EXPECT_TRUE(reader.Query(QStringLiteral("select count(*) as n from \"考生\""), &rs, false));
        return rs.field(0).value().toInt();
    }

    // The window's data access object can no longer reach any database: every
    // statement from now on fails as with a lost connection.
    void loseConnection()
    {
        oper->OpenDataBase(QStringLiteral("Driver={Quenmoor No Such Driver};Server=127.0.0.1"), false);
        ASSERT_FALSE(oper->State());
    }

    // ---- The window ----

    frmMain& openWindow(const QString& number, const QString& phase = kPhaseRegistration)
    {
        examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), phase);
        window = std::make_unique<frmMain>(*oper);
        window->SelectID = number;
        window->Load();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    template <class T = QWidget> T* control(const QString& name) const
    {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    QLineEdit* text(int i) const { return control<QLineEdit>(QStringLiteral("Text1(%1)").arg(i)); }
    platform::widgets::TextBox* noteBox() const { return control<platform::widgets::TextBox>(QStringLiteral("Text1(34)")); }
    QComboBox* combo(int i) const { return control<QComboBox>(QStringLiteral("Combo1(%1)").arg(i)); }
    QPushButton* button(int n) const { return control<QPushButton>(QStringLiteral("Command%1").arg(n)); }
    platform::widgets::ImageBox* photoBox() const { return control<platform::widgets::ImageBox>(QStringLiteral("Image1")); }
    QString status() const { return control<QLabel>(QStringLiteral("Label6"))->text(); }
    QWidget* page(int k) const { return control<QWidget>(QStringLiteral("Frame1(%1)").arg(k)); }
    static QWidget* focused() { return QApplication::focusWidget(); }

    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void submit() { click(button(6)); }

    // The page in front, as the applicant sees it: the one page shown.
    int frontPage() const
    {
        int shown = -1;
        for (int k = 0; k < 5; ++k) {
            if (page(k)->isVisible()) {
                EXPECT_EQ(shown, -1) << "two pages are seen at once";
                shown = k;
            }
        }
        return shown;
    }

    void goToPage(int k)
    {
        while (window->CurrentPage() < k)
            click(button(3));
        while (window->CurrentPage() > k)
            click(button(2));
    }

    // Replaces a field's text as the applicant would: click, select all,
    // delete, type (ASCII as keys, anything else committed by the input method).
    void typeInto(QWidget* field, const QString& value)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(focused(), field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        bool ascii = value.size() < 200;
        for (QChar ch : value)
            ascii = ascii && ch.unicode() >= 32 && ch.unicode() < 127;
        if (ascii) {
            QTest::keyClicks(field, value);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(value);
            QApplication::sendEvent(field, &commit);
        }
    }

    // Picks entry i of a list-only drop-down with the keyboard.
    void choose(QComboBox* list, int i)
    {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int k = 0; k < i; ++k)
            QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex(), i);
    }

    // A file in a folder of the test's own, outside the application folder.
    QString photoFile(const QString& name) const { return photoDir.filePath(name); }

    // Picks a photo file through 浏览 (the dialog answered by the script).
    void pickPhoto(const QString& path, int filterIndex = 0)
    {
        dialogs->answers.append({path, filterIndex});
        goToPage(0);
        click(button(12));
    }

    QString tempFolder;
    QTemporaryDir photoDir;
    bool textFlags = false;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<platform::ScopedMessageRecorder> boxes;
    std::unique_ptr<platform::ScopedFileDialogScript> dialogs;
    std::unique_ptr<VBDbOper> oper;
    std::unique_ptr<frmMain> window;
};

} // namespace mainwindowtest
