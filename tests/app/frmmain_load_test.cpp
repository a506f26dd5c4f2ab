// The application window's load step on SQLite and PostgreSQL: the review
// state in the status line and the two buttons for every phase, the
// drop-downs from the dictionary, the applicant's row in the fields, the
// stored photo, and a database that cannot be reached.
#include "frmmain_support.h"

#include "app/twips.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace mainwindowtest;

// ---- Buttons and status line ----

struct ReviewCase {
    std::string name;
    QString phase;
    // In these three columns nullopt stands for a null and QString() for the empty text; the cases
    // tell the two apart.
    std::optional<QString> reviewed;  // 审核
    std::optional<QString> accepted;  // 通过
    std::optional<QString> reason;    // 理由
    QString status;
    // Expected only in the registration phase, whatever the review says: a rejected or accepted
    // applicant may still submit there.
    bool submit;
    // Expected only in the printing phase and only where 通过 reads TRUE. 审核 has no say in it: the
    // case not reviewed yet accepted can print.
    bool print;
};

// The table spells out an order of decisions. 审核 reading FALSE gives "not reviewed"; otherwise 通过
// reading FALSE gives "rejected" with the reason; anything else, nulls, empty texts and "1"
// included, gives "accepted". The phase then changes the ending of the first and last text but not
// of the rejection. Phases are compared exactly, so "报名 " with a blank counts as another phase and
// enables neither button.
const std::vector<ReviewCase>& reviewCases()
{
    static const std::vector<ReviewCase> cases = {
        {"Registration_NotReviewed", kPhaseRegistration, QStringLiteral("FALSE"), QStringLiteral("FALSE"), std::nullopt,
         QStringLiteral("提示:未审核,请耐心等待！"), true, false},
        {"Registration_Rejected", kPhaseRegistration, QStringLiteral("TRUE"), QStringLiteral("FALSE"),
         QStringLiteral("照片不清晰, 请重新上传"), QStringLiteral("提示:审核未通过,理由:照片不清晰, 请重新上传"), true, false},
        {"Registration_RejectedWithoutReason", kPhaseRegistration, QStringLiteral("True"), QStringLiteral("False"),
         QString(), QStringLiteral("提示:审核未通过,理由:"), true, false},
        {"Registration_Accepted", kPhaseRegistration, QStringLiteral("TRUE"), QStringLiteral("TRUE"), std::nullopt,
         QStringLiteral("提示:审核通过,请等待打印准考证！"), true, false},
        {"Registration_NullReviewColumns", kPhaseRegistration, std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral("提示:审核通过,请等待打印准考证！"), true, false},
        {"Printing_NotReviewedYetAccepted", kPhasePrinting, QStringLiteral("FALSE"), QStringLiteral("TRUE"),
         std::nullopt, QStringLiteral("提示:未审核,请耐心等待！"), false, true},
        {"Printing_Rejected", kPhasePrinting, QStringLiteral("TRUE"), QStringLiteral("FALSE"),
         QStringLiteral("学历不符"), QStringLiteral("提示:审核未通过,理由:学历不符"), false, false},
        {"Printing_Accepted", kPhasePrinting, QStringLiteral("TRUE"), QStringLiteral("TRUE"), std::nullopt,
         QStringLiteral("提示:审核通过,请打印准考证！"), false, true},
        {"Printing_NullReviewColumns", kPhasePrinting, std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral("提示:审核通过,请打印准考证！"), false, false},
        {"Printing_AcceptedFlagNeitherWord", kPhasePrinting, QStringLiteral("TRUE"), QStringLiteral("1"),
         std::nullopt, QStringLiteral("提示:审核通过,请打印准考证！"), false, false},
        {"Printing_EmptyFlags", kPhasePrinting, QString(), QString(), std::nullopt,
         QStringLiteral("提示:审核通过,请打印准考证！"), false, false},
        {"NoPhase_NotReviewed", QString(), QStringLiteral("FALSE"), QStringLiteral("FALSE"), std::nullopt,
         QStringLiteral("提示:未审核！"), false, false},
        {"OtherPhase_Rejected", QStringLiteral("考试结束"), QStringLiteral("TRUE"), QStringLiteral("FALSE"),
         QStringLiteral("未缴费"), QStringLiteral("提示:审核未通过,理由:未缴费"), false, false},
        {"OtherPhase_Accepted", QStringLiteral("考试结束"), QStringLiteral("TRUE"), QStringLiteral("TRUE"),
         std::nullopt, QStringLiteral("提示:审核通过！"), false, false},
        {"PhaseWithATrailingBlank_IsAnotherPhase", QStringLiteral("报名 "), QStringLiteral("TRUE"),
         QStringLiteral("TRUE"), std::nullopt, QStringLiteral("提示:审核通过！"), false, false},
    };
    return cases;
}

// Shared by the tests of the status line. openRejected() checks the text itself, so its callers
// start from a line known to hold the whole reason and test only how it is displayed.
class ReviewStateTest : public MainWindowTest {
protected:
    // The window of an applicant rejected for reason, and its status line,
    // which reads the reason after its prompt.
    QLabel* openRejected(const QString& reason)
    {
        // The row has to be there before the window opens, since the window reads it while
        // loading.
        insertApplicant(kNumber, {{QStringLiteral("审核"), QStringLiteral("True")},
                                  {QStringLiteral("通过"), QStringLiteral("False")},
                                  {QStringLiteral("理由"), reason}});
        openWindow(kNumber);
        auto* line = control<QLabel>(QStringLiteral("Label6"));
        EXPECT_EQ(line->text(), QStringLiteral("提示:审核未通过,理由:") + reason);
        // The label belongs to the window, so the pointer is good only until window is reset.
        return line;
    }
};

TEST_P(ReviewStateTest, StatusLineAndButtonsFollowThePhaseAndTheReviewColumns)
{
    // Must come before the inserts. The cases store words such as "1" and the empty text, which a
    // boolean column would turn into a flag or, on PostgreSQL, refuse.
    useTextFlags();
    int n = 0;
    for (const ReviewCase& c : reviewCases()) {
        SCOPED_TRACE(c.name);
        // Gives each case its own applicant: the 16 digits are followed by the counter padded to
        // two, so the eighth case (n = 7) gets 150102199001011207. Beyond 100 cases the number
        // would grow past 18 characters.
        const QString number = QStringLiteral("1501021990010112%1").arg(n++, 2, 10, QLatin1Char('0'));
        insertApplicant(number);
        // Set after the insert, one column at a time, so that a null can replace whatever a fresh
        // row holds there.
        setColumn(number, QStringLiteral("审核"), c.reviewed);
        setColumn(number, QStringLiteral("通过"), c.accepted);
        setColumn(number, QStringLiteral("理由"), c.reason);
        openWindow(number, c.phase);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(button(6)->isEnabled(), c.submit) << "提交";
        EXPECT_EQ(button(9)->isEnabled(), c.print) << "打印准考证";
        // Command7 stays enabled in all the cases, whatever the phase or review state.
        EXPECT_TRUE(button(7)->isEnabled());
        EXPECT_TRUE(boxes->shown.isEmpty());
        window.reset();
    }
}

// A reason too long for one line is shown whole: the line wraps at the
// window's edge and the window grows to hold it. The ticket and its print
// buffer, out of sight below the window, stay below it, also for the longest
// reason the column holds.
TEST_P(ReviewStateTest, LongReasonIsShownWhole)
{
    // The closing sentence has 12 characters, so the reasons are 60 + 12 + 60 = 132 and 988 + 12 =
    // 1000 characters long. The second fills the column, so a narrower or wider column needs a new
    // count here.
    const QString reasons[] = {
        QString(60, QChar(u'长')) + QStringLiteral("，请补充材料后重新提交。") + QString(60, QChar(u'因')),
        QString(988, QChar(u'长')) + QStringLiteral("，请补充材料后重新提交。"),
    };
    for (const QString& reason : reasons) {
        SCOPED_TRACE(reason.size());
        QLabel* line = openRejected(reason);
        EXPECT_TRUE(line->wordWrap());
        // QRect's right() and bottom() name the last pixel inside, hence width() - 1 and height()
        // - 1.
        EXPECT_LE(line->geometry().right(), window->width() - 1);
        EXPECT_LE(line->geometry().bottom(), window->height() - 1);
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // smaller label would cut off its last lines.
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
        EXPECT_GT(window->height(), twips::size(8985, 7230).height());
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "still of a fixed size";
        // The hidden controls must move down by just the pixels the window gained. At 96 DPI a
        // pixel is 15 twips, so the window is normally 482 high and Picture6 sits at 592; if the
        // window grows by 200 to 682, Picture6 belongs at 792. Left at 592 it would show inside
        // the window.
        const int grown = window->height() - twips::size(8985, 7230).height();
        for (const auto& [name, top] : {std::pair{"Picture6", 8880}, std::pair{"Picture7", 9840}}) {
            auto* hidden = control<QWidget>(QString::fromLatin1(name));
            EXPECT_GE(hidden->y(), window->height()) << name << " is out of sight";
            EXPECT_EQ(hidden->y(), twips::toPixels(top, twips::screenDpi()) + grown) << name;
        }

        // A short text afterwards gives the window its own size back.
        typeInto(text(0), QStringLiteral("x"));
        submit();
        EXPECT_EQ(status(), kSubmitted);
        EXPECT_EQ(window->size(), twips::size(8985, 7230));
        EXPECT_EQ(control<QWidget>(QStringLiteral("Picture6"))->y(), twips::toPixels(8880, twips::screenDpi()));
        window.reset();
        // The next pass inserts kNumber again, so this row has to go first.
        database->exec(QStringLiteral("DELETE FROM \"考生\""));
    }
}

// A reason that reads as markup is shown as the office wrote it.
TEST_P(ReviewStateTest, ReasonIsShownAsWrittenEvenWhereItReadsAsMarkup)
{
    // text() returns the same string whether or not QLabel renders it as rich text, so the check
    // in openRejected() cannot tell. The format can: QLabel's default, AutoText, would take these
    // tags for markup.
    EXPECT_EQ(openRejected(QStringLiteral("照片<b>模糊</b>,见&lt;招聘公告&gt;<br>第3条"))->textFormat(), Qt::PlainText);
}

// Flags kept as booleans, as our own schema keeps them: the row registration
// creates reads as not reviewed.
TEST_P(ReviewStateTest, FreshlyRegisteredRowReadsAsNotReviewed)
{
    // No useTextFlags() here, so the flags keep the schema's own type and the values a new row
    // gets. The window must read a false boolean on either engine as it reads the word FALSE.
    insertApplicant(kNumber);
    openWindow(kNumber);
    EXPECT_EQ(status(), QStringLiteral("提示:未审核,请耐心等待！"));
    EXPECT_TRUE(button(6)->isEnabled());
    EXPECT_FALSE(button(9)->isEnabled());
}

// ---- Drop-downs ----

class DictionaryTest : public MainWindowTest {};

// Takes the texts as they stand, so order, duplicates and surrounding blanks all count in a
// comparison.
QStringList entries(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

TEST_P(DictionaryTest, EntriesComeInTheOrderOfTheirNumbersAsStored)
{
    // Inserted as 3, 1, 2 on purpose: a query without ordering would probably give 丙, 甲, 乙 and
    // fail the check below.
    addEntry(QStringLiteral("性别"), QStringLiteral("丙"), 3);
    addEntry(QStringLiteral("性别"), QStringLiteral("甲"), 1);
    addEntry(QStringLiteral("性别"), QStringLiteral("乙"), 2);
    // A duplicate stays, a null value gives no entry, blanks are kept.
    addEntry(QStringLiteral("民族"), QStringLiteral("汉族"), 1);
    // Four rows for 民族 but three entries: the null is skipped rather than shown as a blank line.
    addEntry(QStringLiteral("民族"), std::nullopt, 2);
    addEntry(QStringLiteral("民族"), QStringLiteral("汉族"), 3);
    addEntry(QStringLiteral("民族"), QStringLiteral(" 蒙古族 "), 4);
    // Entries of other columns stay out.
    addEntry(QStringLiteral("婚否"), QStringLiteral("未婚"), 1);
    // Differs from 性别 by a trailing blank only. The tag is matched exactly, so x must not turn up
    // in the first list.
    addEntry(QStringLiteral("性别 "), QStringLiteral("x"), 1);
    insertApplicant(kNumber);
    openWindow(kNumber);

    EXPECT_EQ(entries(combo(0)), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(entries(combo(1)),
              (QStringList{QStringLiteral("汉族"), QStringLiteral("汉族"), QStringLiteral(" 蒙古族 ")}));
    EXPECT_EQ(entries(combo(2)), QStringList{QStringLiteral("未婚")});
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(combo(i)->count(), 0) << "Combo1(" << i << ") has no dictionary rows";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(combo(i)->currentIndex(), -1) << "a registered row selects nothing";
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(DictionaryTest, EveryDropDownIsFilledFromTheRowsOfItsTag)
{
    // Loads the dictionary rows along with the schema; the other tests here add their own few
    // entries instead.
    database->loadSchema(true);
    insertApplicant(kNumber);
    openWindow(kNumber);
    // The position in this list is the index of the drop-down, so tags[5], 试卷语言, belongs to
    // Combo1(5). Reordering it breaks the pairing.
    const QStringList tags = {QStringLiteral("性别"),     QStringLiteral("民族"),     QStringLiteral("婚否"),
                              QStringLiteral("政治面貌"), QStringLiteral("应聘岗位"), QStringLiteral("试卷语言"),
                              QStringLiteral("教育类别"), QStringLiteral("蒙语水平"), QStringLiteral("所服务基层项目"),
                              QStringLiteral("是否为退役大学生士兵")};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(tags[i].toStdString());
        // Reads the dictionary over a connection of its own, so the expected entries come from the
        // table and not from anything the window has loaded.
        VBDbOper reader;
        ASSERT_TRUE(reader.OpenDataBase(database->connectionString(), false));
        db::Recordset rs;
        ASSERT_TRUE(reader.Query(QStringLiteral("select \"值\" from \"词典\" where \"字段\"=? order by \"编号\""), &rs,
                                 false, {db::Param::textValue(tags[i])}));
        QStringList expected;
        for (; !rs.eof(); rs.moveNext())
            expected << rs.field(0).value().toString();
        // Without this, a tag with no rows would pass by comparing two empty lists.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(entries(combo(i)), expected);
        EXPECT_FALSE(combo(i)->isEditable()) << "list-only";
    }
}

TEST_P(DictionaryTest, StoredValueSelectsItsEntryAndOneMissingFromTheListSelectsNone)
{
    addEntry(QStringLiteral("民族"), QStringLiteral("汉族"), 1);
    addEntry(QStringLiteral("民族"), QStringLiteral("蒙古族"), 2);
    addEntry(QStringLiteral("性别"), QStringLiteral("男"), 1);
    addEntry(QStringLiteral("性别"), QStringLiteral("女"), 2);
    // 女 is the second entry and gives index 1. 回族 is not in the list and gives -1; it is not added
    // to the list either, which keeps its two entries.
    insertApplicant(kNumber, {{QStringLiteral("性别"), QStringLiteral("女")}, {QStringLiteral("民族"), QStringLiteral("回族")}});
    openWindow(kNumber);
    EXPECT_EQ(combo(0)->currentIndex(), 1);
    EXPECT_EQ(combo(0)->currentText(), QStringLiteral("女"));
    EXPECT_EQ(combo(1)->currentIndex(), -1) << "回族 is no longer in the dictionary";
    EXPECT_EQ(combo(1)->count(), 2);

    submit();
    EXPECT_EQ(status(), kSubmitted);
    const auto row = storedRow(kNumber);
    // Submitting writes what the controls show, not what was loaded: 回族 is replaced although the
    // applicant did not touch the list. 性别, which had its entry, comes through unchanged.
    EXPECT_EQ(row.value(QStringLiteral("民族")), QString()) << "the drop-down without selection writes the empty text";
    EXPECT_EQ(row.value(QStringLiteral("性别")), QStringLiteral("女"));
}

// ---- The row and the photo ----

class LoadRowTest : public MainWindowTest {};

TEST_P(LoadRowTest, EveryFieldShowsItsColumnAndThePhotoItsPicture)
{
    addEntry(QStringLiteral("试卷语言"), QStringLiteral("汉语"), 1);
    addEntry(QStringLiteral("试卷语言"), QStringLiteral("蒙古语"), 2);
    // The line break and the quotation marks must reach the note box unaltered, so this also tests
    // how the text is carried to and from the database.
    const QString note = QStringLiteral("2019年 优秀学生干部\r\n2021年 \"先进个人\"");
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")},
                              {QStringLiteral("EMail"), QStringLiteral("wxm@example.cn")},
                              {QStringLiteral("毕业院校"), QStringLiteral("内蒙古大学")},
                              {QStringLiteral("证明人15"), QStringLiteral("李老师")},
                              {QStringLiteral("担任职务3"), QStringLiteral("科员")},
                              {QStringLiteral("试卷语言"), QStringLiteral("蒙古语")},
                              {QStringLiteral("奖惩情况"), note}});
    const QImage photo = samplePhoto(90, 120);
    // BMP keeps each pixel, which the exact comparison below relies on; a JPEG could only be
    // compared by size.
    storePhoto(kNumber, encoded(photo, "BMP"));
    openWindow(kNumber);

    EXPECT_EQ(text(0)->text(), QStringLiteral("王小明"));
    EXPECT_EQ(text(5)->text(), kNumber);
    EXPECT_EQ(text(8)->text(), QStringLiteral("wxm@example.cn"));
    EXPECT_EQ(text(11)->text(), QStringLiteral("内蒙古大学"));
    // The index of a Text1 field does not follow the order of the columns, so these two lines pin
    // down pairs that are easy to mix up.
    EXPECT_EQ(text(10)->text(), QStringLiteral("李老师")) << "证明人15 is Text1(10)";
    EXPECT_EQ(text(56)->text(), QStringLiteral("科员")) << "担任职务3 is Text1(56)";
    EXPECT_EQ(noteBox()->text(), note);
    EXPECT_EQ(combo(5)->currentText(), QStringLiteral("蒙古语"));
    EXPECT_TRUE(text(6)->text().isEmpty()) << "a null column shows the empty text";
    ASSERT_TRUE(photoBox()->hasPicture());
    EXPECT_EQ(photoBox()->picture().size(), photo.size());
    // Converted first because images in different formats need not compare equal even when they
    // show the same colours.
    EXPECT_EQ(photoBox()->picture().convertToFormat(QImage::Format_RGB32), photo);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(QDir(tempFolder).entryList(QDir::Files), QStringList()) << "no applicant's photo left behind";
}

TEST_P(LoadRowTest, NullPhotoLeavesTheBoxEmpty)
{
    insertApplicant(kNumber);
    openWindow(kNumber);
    EXPECT_FALSE(photoBox()->hasPicture());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_P(LoadRowTest, DatabaseOutOfReachOpensTheWindowSaysSoAndKeepsSubmitDisabled)
{
    // An entry, a name and a photo are stored before the connection goes. The empty controls below
    // therefore show that nothing could be read, not that there was nothing to read.
    addEntry(QStringLiteral("性别"), QStringLiteral("男"), 1);
    insertApplicant(kNumber, {{QStringLiteral("姓名"), QStringLiteral("王小明")}});
    storePhoto(kNumber, encoded(samplePhoto(30, 40), "BMP"));
    loseConnection();
    openWindow(kNumber);

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(status(), kPromptNoDatabase);
    EXPECT_FALSE(button(6)->isEnabled()) << "submitting the empty form would blank the stored application";
    EXPECT_FALSE(button(9)->isEnabled());
    EXPECT_TRUE(text(0)->text().isEmpty());
    EXPECT_EQ(combo(0)->count(), 0);
    EXPECT_FALSE(photoBox()->hasPicture());
    EXPECT_TRUE(boxes->shown.isEmpty()) << "the load step shows no box";

    // Closing asks nothing: nothing could be submitted.
    typeInto(text(0), QStringLiteral("abc"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(storedRow(kNumber).value(QStringLiteral("姓名")), QStringLiteral("王小明"));
}

TEST_P(LoadRowTest, DictionaryThatCannotBeReadKeepsSubmitDisabled)
{
    insertApplicant(kNumber, {{QStringLiteral("性别"), QStringLiteral("男")}});
    // Only the dictionary is gone, while the applicant's row can still be read. One failed read is
    // enough to block submit, because the empty 性别 list would otherwise overwrite the stored 男
    // with the empty text.
    database->exec(QStringLiteral("DROP TABLE \"词典\""));
    openWindow(kNumber);
    EXPECT_EQ(status(), kPromptNoDatabase);
    EXPECT_FALSE(button(6)->isEnabled()) << "性别 cannot be shown, and submitting would blank it";
    EXPECT_EQ(text(5)->text(), kNumber) << "the row itself was read";
}

// A TEST_P runs only once its fixture is instantiated, so a new fixture in this file needs a line
// of its own here to run on SQLite and PostgreSQL.
QUENMOOR_ON_BOTH_ENGINES(ReviewStateTest);
QUENMOOR_ON_BOTH_ENGINES(DictionaryTest);
QUENMOOR_ON_BOTH_ENGINES(LoadRowTest);

} // namespace
