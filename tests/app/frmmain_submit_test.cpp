// Submission through the application window on SQLite and PostgreSQL: every
// column of the form typed and read back from the database, an accepted
// application sent back to review, the duplicate ID-card number, a changed
// number, the photo in its formats, a lost connection, and the question
// before unsubmitted edits are lost.
#include "frmmain_support.h"
#include "gifwriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mainwindowtest;

// Pairs the index that text() takes with the column whose value the box holds.
struct Field {
    int index;
    QString tag;
};

// The text boxes of the form by tag, as the office's columns name them.
const std::vector<Field>& textFields()
{
    // Built once, on the first call, and handed out by reference afterwards. It holds 19 single
    // fields and seven groups of five rows, 54 in all.
    static const std::vector<Field> fields = [] {
        std::vector<Field> f = {
            {0, QStringLiteral("姓名")},         {5, QStringLiteral("身份证号码")},   {6, QStringLiteral("出生日期")},
            {7, QStringLiteral("手机号码")},     {8, QStringLiteral("EMail")},       {9, QStringLiteral("户口所在地")},
            {11, QStringLiteral("毕业院校")},    {12, QStringLiteral("毕业时间")},   {13, QStringLiteral("毕业证号")},
            {15, QStringLiteral("学历")},        {16, QStringLiteral("学位")},       {17, QStringLiteral("专业")},
            {18, QStringLiteral("方向")},        {19, QStringLiteral("外语水平")},   {20, QStringLiteral("计算机水平")},
            {22, QStringLiteral("专业技术资格取得时间")}, {31, QStringLiteral("执业资格")}, {32, QStringLiteral("工作年限")},
            {33, QStringLiteral("爱好特长")},
        };
        // The box indexes do not follow the rows: they mostly count down, and the first group of
        // referees jumps from 41 to 25 and 10. Position r in each array is row r + 1 of the table.
        const int period1[] = {40, 39, 38, 37, 36}, school[] = {35, 29, 28, 27, 26}, referee1[] = {43, 42, 41, 25, 10};
        const int period2[] = {53, 52, 51, 50, 49}, workplace[] = {48, 47, 46, 45, 44}, post[] = {58, 57, 56, 55, 54},
                  referee2[] = {63, 62, 61, 60, 59};
        for (int r = 0; r < 5; ++r) {
            const QString row = QString::number(r + 1);
            // For r = 0 this pairs box 40 with 何年何月至何年何月11, box 35 with 在何地上学1 and box 43 with
            // 证明人11; the last digit is the row.
            f.push_back({period1[r], QStringLiteral("何年何月至何年何月1") + row});
            f.push_back({school[r], QStringLiteral("在何地上学") + row});
            f.push_back({referee1[r], QStringLiteral("证明人1") + row});
            f.push_back({period2[r], QStringLiteral("何年何月至何年何月2") + row});
            f.push_back({workplace[r], QStringLiteral("在何地工作") + row});
            f.push_back({post[r], QStringLiteral("担任职务") + row});
            f.push_back({referee2[r], QStringLiteral("证明人2") + row});
        }
        return f;
    }();
    return fields;
}

// The order is that of the drop-downs: entry i names the column of combo(i), and pageOfList()
// counts the same way. A change of order has to be made in both.
const QStringList& listTags()
{
    static const QStringList tags = {QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("婚否"),
                                     QStringLiteral("政治面貌"), QStringLiteral("应聘岗位"), QStringLiteral("试卷语言"),
                                     QStringLiteral("教育类别"), QStringLiteral("蒙语水平"), QStringLiteral("所服务基层项目"),
                                     QStringLiteral("是否为退役大学生士兵")};
    return tags;
}

// The page a text box of the form stands on.
int pageOf(int textIndex)
{
    if (textIndex <= 9)
        return 0;
    // Box 10 belongs to the last row of the first referee group and so stands on page 4, away from
    // its neighbours. Boxes 31 to 33 are on page 3, and the others from 25 up are on page 4. Page
    // 1 has no text boxes, only drop-downs.
    if (textIndex == 10 || textIndex >= 25) {
        if (textIndex == 31 || textIndex == 32 || textIndex == 33)
            return 3;
        return 4;
    }
    return 2;
}

int pageOfList(int listIndex)
{
    static const int pages[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};
    return pages[listIndex];
}

class SubmitTest : public MainWindowTest {
protected:
    // Three entries for every drop-down, the last with a quote in it.
    void fillDictionary()
    {
        // The quoted entry is the third, so choosing index 2 later picks the value that would
        // break a statement with badly escaped text.
        for (const QString& tag : listTags()) {
            addEntry(tag, tag + QStringLiteral("甲"), 1);
            addEntry(tag, tag + QStringLiteral("乙"), 2);
            addEntry(tag, tag + QStringLiteral("'丙\""), 3);
        }
    }

    // Brings the page of the box to the front first, since a box on a hidden page cannot be typed
    // into as a user would.
    void typeOnItsPage(int textIndex, const QString& value)
    {
        goToPage(pageOf(textIndex));
        typeInto(text(textIndex), value);
    }
};

// Every one of the 69 columns typed or chosen, submitted and read back as
// typed: quotes, Chinese, blanks at the ends, and a note of 10,000 characters.
TEST_P(SubmitTest, EveryColumnOfTheFormIsStoredAsTyped)
{
    fillDictionary();
    // Starts as reviewed, so that the False read back after the submission shows a reset and not
    // just the initial value.
    insertApplicant(kNumber, {{QStringLiteral("审核"), QStringLiteral("True")}});
    openWindow(kNumber);

    QMap<QString, QString> typed;
    int n = 0;
    for (const Field& f : textFields()) {
        QString value;
        if (f.tag == u"身份证号码")
            value = kNumber;  // unchanged, so the row stays where it is
        else if (f.tag == u"EMail")
            value = QStringLiteral("o'brien+\"quenmoor\"@example.cn");
        else if (n % 3 == 0)
            value = QStringLiteral(" %1的值 'x' \"y\" %2 ").arg(f.tag).arg(n);
        else
            value = QStringLiteral("Value-%1 of 'field' \"%2\"").arg(n).arg(f.index);
        typeOnItsPage(f.index, value);
        // Checked before anything is submitted, so that a box which cuts or changes its text is
        // not mistaken for a fault in storing it.
        ASSERT_EQ(text(f.index)->text(), value) << f.tag.toStdString();
        typed.insert(f.tag, value);
        ++n;
    }
    goToPage(4);
    // The first line has 4999 + 1 characters and the second 1 + 4997; with the two characters of
    // the line break that makes 5000 + 2 + 4998 = 10000.
    const QString firstLine = QString(4999, QChar(u'奖')) + QStringLiteral("'");
    const QString secondLine = QStringLiteral("\"") + QString(4997, QChar(u'惩'));
    typeInto(noteBox(), firstLine);
    QTest::keyClick(noteBox(), Qt::Key_Return);
    // The second line arrives as one commit of an input method, the way Chinese text is entered,
    // and not as single key presses.
    QInputMethodEvent commit;
    commit.setCommitString(secondLine);
    QApplication::sendEvent(noteBox(), &commit);
    const QString note = firstLine + QStringLiteral("\r\n") + secondLine;
    ASSERT_EQ(note.size(), 10000);
    ASSERT_EQ(noteBox()->text(), note);
    typed.insert(QStringLiteral("奖惩情况"), note);
    for (int i = 0; i < 10; ++i) {
        goToPage(pageOfList(i));
        choose(combo(i), 2);
        typed.insert(listTags()[i], listTags()[i] + QStringLiteral("'丙\""));
    }
    // 54 text boxes, the note and ten drop-downs. The number also shows that no two fields share a
    // tag, as the map would have merged them.
    ASSERT_EQ(typed.size(), 65);

    submit();
    EXPECT_EQ(status(), kSubmitted);
    EXPECT_TRUE(boxes->shown.isEmpty());

    const auto row = storedRow(kNumber);
    ASSERT_FALSE(row.isEmpty());
    for (auto it = typed.begin(); it != typed.end(); ++it)
        EXPECT_EQ(row.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(row.value(QStringLiteral("审核")), QStringLiteral("False"));
    EXPECT_EQ(row.value(QStringLiteral("通过")), QStringLiteral("False"));
    // The stored values are optional, and one without a value does not equal QString(). The reason
    // must therefore be stored as empty text, while the photo below must have no value.
    EXPECT_EQ(row.value(QStringLiteral("理由")), QString());
    EXPECT_EQ(row.value(QStringLiteral("打印")), QStringLiteral("False"));
    EXPECT_EQ(row.value(QStringLiteral("登录密码")), QStringLiteral("pw")) << "not part of the form";
    EXPECT_EQ(row.value(QStringLiteral("照片")), std::nullopt) << "an empty photo box stores nothing";

    // What the next login shows is what was typed.
    window.reset();
    openWindow(kNumber);
    for (const Field& f : textFields())
        EXPECT_EQ(text(f.index)->text(), typed.value(f.tag)) << f.tag.toStdString();
    EXPECT_EQ(noteBox()->text(), note);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(combo(i)->currentIndex(), 2);
}

TEST_P(SubmitTest, AcceptedApplicationSubmittedAgainGoesBackToNotReviewed)
{
    insertApplicant(kNumber, {{QStringLiteral("审核"), QStringLiteral("True")},
                              {QStringLiteral("通过"), QStringLiteral("True")},
                              {QStringLiteral("理由"), QStringLiteral("材料齐全")},
                              {QStringLiteral("打印"), QStringLiteral("True")},
                              {QStringLiteral("考场编号"), QStringLiteral("2")},
                              {QStringLiteral("座位号"), QStringLiteral("17")}});
    openWindow(kNumber);
    // Confirms that the window saw the application as accepted before the submission changes that.
    ASSERT_EQ(status(), QStringLiteral("提示:审核通过,请等待打印准考证！"));
    typeInto(text(0), QStringLiteral("Zhang San"));
    submit();
    EXPECT_EQ(status(), kSubmitted);

    const auto row = storedRow(kNumber);
    EXPECT_EQ(row.value(QStringLiteral("姓名")), QStringLiteral("Zhang San"));
    EXPECT_EQ(row.value(QStringLiteral("审核")), QStringLiteral("False"));
    EXPECT_EQ(row.value(QStringLiteral("通过")), QStringLiteral("False"));
    EXPECT_EQ(row.value(QStringLiteral("理由")), QString());
    EXPECT_EQ(row.value(QStringLiteral("打印")), QStringLiteral("False"));
    // Room and seat were set before the window opened; the submission resets the review columns
    // but must leave these two alone.
    EXPECT_EQ(row.value(QStringLiteral("考场编号")), QStringLiteral("2")) << "the room assignment is the office's";
    EXPECT_EQ(row.value(QStringLiteral("座位号")), QStringLiteral("17"));

    window.reset();
    openWindow(kNumber);
    EXPECT_EQ(status(), QStringLiteral("提示:未审核,请耐心等待！"));
}

// Another applicant's number, also with a small x or blanks after it (one
// number to the login and the table's unique index).
TEST_P(SubmitTest, NumberOfAnotherApplicantIsRefusedWithTheFocusInTheNumberField)
{
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("甲")}});
    insertApplicant(kOtherNumber, {{QStringLiteral("姓名"), QStringLiteral("乙")}});
    const auto before = storedRow(kNumber);
    const auto otherBefore = storedRow(kOtherNumber);
    for (const QString& typed : {kOtherNumber, kOtherNumber.toLower(), kOtherNumber + QStringLiteral("  ")}) {
        SCOPED_TRACE(typed.toStdString());
        boxes->shown.clear();
        openWindow(kNumber);
        typeInto(text(5), typed);
        // A valid edit goes along with the refused number, so the unchanged row below shows that
        // no other column was written either.
        typeInto(text(0), QStringLiteral("changed"));
        // The number field stands on page 0. With page 4 in front, the checks below can tell the
        // focus moving to the field from the page changing.
        goToPage(4);
        typeInto(text(40), QStringLiteral("2008.9-2012.7"));
        submit();

        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, QStringLiteral("身份证号码重复,请检查！"));
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes->shown[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(status(), kSubmitFailed);
        EXPECT_EQ(focused(), text(5));
        EXPECT_EQ(window->CurrentPage(), 4) << "the page in front does not change";
        EXPECT_EQ(frontPage(), 4);
        EXPECT_EQ(storedRow(kNumber), before) << "nothing written";
        EXPECT_EQ(storedRow(kOtherNumber), otherBefore);
        // The window goes on working under the old number, since the new one was not stored.
        EXPECT_EQ(window->SelectID, kNumber);
    }
}

// The applicant's own number with another case of its letter is his own.
TEST_P(SubmitTest, OwnNumberWithAnotherCaseOfItsLetterIsNoDuplicate)
{
    insertApplicant(kOtherNumber, {{QStringLiteral("姓名"), QStringLiteral("乙")}});
    openWindow(kOtherNumber);
    typeInto(text(5), kOtherNumber.toLower());
    submit();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(status(), kSubmitted);
    // The number is taken over as typed: the row is now found under the small letter, and the
    // window follows it.
    EXPECT_EQ(window->SelectID, kOtherNumber.toLower());
    EXPECT_EQ(storedRow(kOtherNumber.toLower()).value(QStringLiteral("姓名")).value_or(QString()), QStringLiteral("乙"));
}

// The login takes 15 or 18 characters (and finds a row whatever blanks
// follow): a number changed to another length would leave the application
// out of its applicant's reach.
TEST_P(SubmitTest, NumberChangedToOneTheLoginCannotTakeIsRefused)
{
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("甲")}});
    const auto before = storedRow(kNumber);
    // These are 17, 19, 0 and 16 characters long, on either side of the accepted 18 and just above
    // the accepted 15.
    for (const QString& typed : {kNumber.left(17), kNumber + QStringLiteral("1"), QString(), kNumber.left(16)}) {
        SCOPED_TRACE(typed.toStdString());
        boxes->shown.clear();
        openWindow(kNumber);
        typeInto(text(5), typed);
        goToPage(2);
        submit();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, QStringLiteral("身份证号码应为15位或18位,请检查！"));
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(status(), kSubmitFailed);
        EXPECT_EQ(focused(), text(5));
        EXPECT_EQ(window->CurrentPage(), 2);
        EXPECT_EQ(storedRow(kNumber), before) << "nothing written";
        EXPECT_EQ(window->SelectID, kNumber);
    }
    // Fifteen characters, or eighteen with blanks after them, are taken.
    for (const QString& typed : {QStringLiteral("150102900101123"), QStringLiteral("150102199001011235  ")}) {
        SCOPED_TRACE(typed.toStdString());
        boxes->shown.clear();
        // Each round logs in with the number the window holds at that point: kNumber, which the
        // refusals left in place, and then the 15 characters stored by the first round. The second
        // number is 20 characters with its two blanks, so the blanks do not count towards the
        // length, yet SelectID keeps them.
        const QString current = window->SelectID;
        openWindow(current);
        typeInto(text(5), typed);
        submit();
        EXPECT_TRUE(boxes->shown.isEmpty());
        EXPECT_EQ(status(), kSubmitted);
        EXPECT_EQ(window->SelectID, typed);
    }
}

TEST_P(SubmitTest, UnchangedNumberPassesTheDuplicateTest)
{
    // The applicant's own row already holds the number, and the search for duplicates must not
    // take it for someone else's.
    insertApplicant(kNumber);
    insertApplicant(kOtherNumber);
    openWindow(kNumber);
    submit();
    EXPECT_EQ(status(), kSubmitted);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(SubmitTest, ChangedNumberMovesTheRowAndThePhotoAndLaterSubmissionsFollowIt)
{
    const QString moved = QStringLiteral("150102199912319999");
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")}});
    insertApplicant(kOtherNumber);
    openWindow(kNumber);
    const QString picked = photoFile(QStringLiteral("picked.bmp"));
    ASSERT_TRUE(samplePhoto(60, 80).save(picked, "BMP"));
    // Photo and new number go into the same submission, so the photo has to be written to the row
    // under its new number.
    pickPhoto(picked);
    typeInto(text(5), moved);
    submit();

    EXPECT_EQ(status(), kSubmitted);
    EXPECT_EQ(window->SelectID, moved);
    EXPECT_TRUE(storedRow(kNumber).isEmpty()) << "the row moved";
    EXPECT_EQ(storedRow(moved).value(QStringLiteral("姓名")), QStringLiteral("王小明"));
    const auto photo = storedPhoto(moved);
    ASSERT_TRUE(photo.has_value()) << "the photo landed on the moved row";
    EXPECT_EQ(QImage::fromData(*photo).size(), QSize(60, 80));
    // Still two rows: one of them was moved. Storing the new number as an additional row would
    // give three.
    EXPECT_EQ(rowCount(), 2);

    // A second submission from the same window succeeds only if the window now looks for its row
    // under the new number.
    typeInto(text(0), QStringLiteral("Wang"));
    submit();
    EXPECT_EQ(status(), kSubmitted);
    EXPECT_EQ(storedRow(moved).value(QStringLiteral("姓名")), QStringLiteral("Wang"));
    EXPECT_EQ(rowCount(), 2);
}

// JPEG changes the pixels when it compresses, so its case has lossless off and only the size is
// compared.
struct PhotoCase {
    std::string name;
    const char* format;
    bool lossless;
};

TEST_P(SubmitTest, PickedPhotosOfEveryFormatAreStoredAsBitmapsOfTheirSize)
{
    const std::vector<PhotoCase> cases = {{"BMP", "BMP", true}, {"JPEG", "JPEG", false}, {"GIF", "GIF", true}};
    insertApplicant(kNumber);
    openWindow(kNumber);
    int n = 0;
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The sizes run 120 × 160, 130 × 170 and 140 × 180, and the colour changes too, so a photo
        // left from the round before cannot pass. The counter moves on in the file name below;
        // size and colour must be worked out before that.
        const QSize size(120 + n * 10, 160 + n * 10);
        const QImage picture = samplePhoto(size.width(), size.height(), qRgb(40, 40 + n * 60, 200));
        const QString file = photoFile(QStringLiteral("photo%1.%2").arg(n++).arg(c.name.c_str()));
        if (QByteArray(c.format) == "GIF") {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(testgif::write(picture));
        } else {
            ASSERT_TRUE(picture.save(file, c.format));
        }
        pickPhoto(file);
        ASSERT_EQ(photoBox()->picture().size(), size);
        submit();
        EXPECT_EQ(status(), kSubmitted);
        const auto stored = storedPhoto(kNumber);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(stored->startsWith("BM")) << "a Windows bitmap file";
        const QImage back = QImage::fromData(*stored, "BMP");
        EXPECT_EQ(back.size(), size);
        if (c.lossless) {
            // Converted first, because the image read from the stored bytes may use another pixel
            // format, while the picture is compared in RGB32.
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
        }
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
    // Checked after all three submissions: the temporary folder must hold no files by then.
    EXPECT_EQ(QDir(tempFolder).entryList(QDir::Files), QStringList()) << "no applicant's photo left behind";
}

TEST_P(SubmitTest, EmptyPhotoBoxKeepsTheStoredPhoto)
{
    insertApplicant(kNumber);
    openWindow(kNumber);
    ASSERT_FALSE(photoBox()->hasPicture());
    // The office stores a photo while the window is open.
    const QByteArray photo = encoded(samplePhoto(40, 50), "BMP");
    // The window opened before this and knows nothing of the photo. Its empty box must therefore
    // leave the column out of the submission; writing an empty value would delete the photo.
    storePhoto(kNumber, photo);
    submit();
    EXPECT_EQ(status(), kSubmitted);
    EXPECT_EQ(storedPhoto(kNumber), photo);
}

TEST_P(SubmitTest, LostConnectionFailsTheSubmissionLeavesTheRowAndTheNextTryWorks)
{
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")}});
    openWindow(kNumber);
    const auto before = storedRow(kNumber);
    typeInto(text(0), QStringLiteral("Wang"));
    loseConnection();
    submit();
    EXPECT_EQ(status(), kSubmitFailed);
    EXPECT_EQ(storedRow(kNumber), before);
    // Other boxes are allowed here. What must not appear is the message about a duplicate, because
    // a search that failed has found nothing.
    for (const auto& box : boxes->shown)
        EXPECT_NE(box.text, QStringLiteral("身份证号码重复,请检查！")) << "a failed test is no duplicate";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text(0)->text(), QStringLiteral("Wang")) << "what was typed stays";

    // The same window is used again with its typed text; opening the connection anew is all that
    // the next submission needs.
    ASSERT_TRUE(oper->OpenDataBase(database->connectionString(), false));
    submit();
    EXPECT_EQ(status(), kSubmitted);
    EXPECT_EQ(storedRow(kNumber).value(QStringLiteral("姓名")), QStringLiteral("Wang"));
}

// The row the window works on may leave its number behind it: another
// window of the same account submitted another number. A submission then
// finds no row to write, and says it failed; what was typed stays.
TEST_P(SubmitTest, RowThatLeftItsNumberFailsTheSubmissionAndNothingIsWritten)
{
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")}});
    openWindow(kNumber);
    const QString moved = QStringLiteral("150102199001019999");
    // Changes the number directly in the database, so the window still holds the old one and its
    // submission matches no row.
    database->exec(QStringLiteral("UPDATE \"考生\" SET \"身份证号码\" = '%1' WHERE \"身份证号码\" = '%2'").arg(moved, kNumber));
    const auto before = storedRow(moved);
    goToPage(0);
    typeInto(text(0), QStringLiteral("Li Si"));
    submit();
    EXPECT_EQ(status(), kSubmitFailed);
    EXPECT_EQ(storedRow(moved), before);
    // A submission that finds no row must not add one under the old number either.
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(text(0)->text(), QStringLiteral("Li Si")) << "what was typed stays";
}

TEST_P(SubmitTest, ValueTheColumnRefusesFailsTheSubmissionAndChangesNothing)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "SQLite keeps a text of any length";
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")}});
    openWindow(kNumber);
    const auto before = storedRow(kNumber);
    typeInto(text(0), QStringLiteral("Wang"));
    // One character more than the column holds. The name typed above is valid by itself, so an
    // unchanged row shows that it was not stored separately.
    typeInto(text(7), QString(101, QChar(u'9')));  // 手机号码 holds 100 characters
    submit();
    EXPECT_EQ(status(), kSubmitFailed);
    EXPECT_EQ(storedRow(kNumber), before) << "one statement: all columns or none";
}

// ---- Closing with edits never submitted ----

struct CloseCase {
    std::string name;
    QString phase;
    // Takes the base class because CloseTest is declared further down. The cases cast back to it,
    // which holds because the test below runs on a CloseTest object.
    std::function<void(SubmitTest&)> act;
    bool viaExitButton;
    platform::MessageAnswer answer;
    bool asked;
    bool closed;
};

class CloseTest : public SubmitTest {
public:
    void edit() { typeInto(text(0), QStringLiteral("edited")); }
    void pick()
    {
        const QString file = photoFile(QStringLiteral("close.bmp"));
        samplePhoto(20, 20).save(file, "BMP");
        pickPhoto(file);
    }
};

TEST_P(CloseTest, UnsubmittedEditsAreAskedAboutBeforeTheWindowCloses)
{
    const std::vector<CloseCase> cases = {
        {"NoEdits", kPhaseRegistration, [](SubmitTest&) {}, true, platform::MessageAnswer::No, false, true},
        {"EditKeptByNo", kPhaseRegistration, [](SubmitTest& t) { static_cast<CloseTest&>(t).edit(); }, true,
         platform::MessageAnswer::No, true, false},
        {"EditDroppedByYes", kPhaseRegistration, [](SubmitTest& t) { static_cast<CloseTest&>(t).edit(); }, true,
         platform::MessageAnswer::Yes, true, true},
        {"EditClosingTheWindow", kPhaseRegistration, [](SubmitTest& t) { static_cast<CloseTest&>(t).edit(); }, false,
         platform::MessageAnswer::No, true, false},
        {"EditSubmitted", kPhaseRegistration,
         [](SubmitTest& t) {
             // Submitted edits are no longer pending, so the window closes without a question.
             static_cast<CloseTest&>(t).edit();
             t.submit();
         },
         true, platform::MessageAnswer::No, false, true},
        {"EditTypedBack", kPhaseRegistration,
         [](SubmitTest& t) {
             static_cast<CloseTest&>(t).edit();
             // Types the name that the row was inserted with. The text is then the same as when
             // the window opened, and having typed is not enough to bring up the question.
             t.typeInto(t.text(0), QStringLiteral("王小明"));
         },
         true, platform::MessageAnswer::No, false, true},
        {"PhotoPicked", kPhaseRegistration, [](SubmitTest& t) { static_cast<CloseTest&>(t).pick(); }, true,
         platform::MessageAnswer::No, true, false},
        {"EditAfterAFailedSubmission", kPhaseRegistration,
         [](SubmitTest& t) {
             static_cast<CloseTest&>(t).edit();
             // The number of the other applicant makes the submission fail, so the edit is still
             // pending afterwards.
             t.typeInto(t.text(5), kOtherNumber);
             t.submit();
         },
         true, platform::MessageAnswer::No, true, false},
        {"EditWhileRegistrationIsClosed", kPhasePrinting, [](SubmitTest& t) { static_cast<CloseTest&>(t).edit(); },
         true, platform::MessageAnswer::No, false, true},
    };
    insertApplicant(kOtherNumber);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the round before left, under whatever number, and then inserts a fresh row.
        // The case that submits has changed the name, and the one that types it back relies on
        // 王小明.
        database->exec(QStringLiteral("DELETE FROM \"考生\" WHERE \"身份证号码\" <> '%1'").arg(kOtherNumber));
        insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")}});
        openWindow(kNumber, c.phase);
        c.act(*this);
        // Cleared after the action, because the refused submission shows a box of its own that
        // must not count as the question.
        boxes->shown.clear();
        boxes->answers = {c.answer};
        if (c.viaExitButton)
            click(button(7));
        else
            window->close();
        const bool asked = !boxes->shown.isEmpty();
        EXPECT_EQ(asked, c.asked);
        if (asked) {
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].text, QStringLiteral("有尚未提交的修改,确定退出吗？"));
            EXPECT_EQ(boxes->shown[0].title, QStringLiteral("提示"));
            EXPECT_EQ(boxes->shown[0].buttons, platform::MessageButtons::YesNo);
        }
        // The window is hidden by closing but still exists here, so its state can be read; the
        // next line destroys it.
        EXPECT_EQ(!window->isVisible(), c.closed);
        window.reset();
    }
}

// Tests written with TEST_P run only for fixtures that are instantiated. CloseTest needs a line of
// its own although it derives from SubmitTest, and it does not repeat the tests of its base.
QUENMOOR_ON_BOTH_ENGINES(SubmitTest);
QUENMOOR_ON_BOTH_ENGINES(CloseTest);

} // namespace
