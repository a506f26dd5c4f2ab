// Control binding of VBSQL with real widgets and real databases: filling,
// clearing and gathering tagged controls, single controls and groups, and the
// text forms of column values, which a form shown and saved unchanged must
// write back as the same values.

#include "data/vbsql.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/textbox.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <ostream>
#include <tuple>

// Drives VBSQL's control binding against live databases. The usual path inserts an applicant row
// through the test database, reads it back as a recordset, lets SetControlsValue spread it over
// tagged widgets, and then has NewRecords and AddRecord_Controls collect the widgets' texts as
// field and value pairs. Two round-trip tests go one step further and send those pairs back with
// QueryUpdate. NewRecords has to come before collecting, because it names the table and, for an
// update, the row. BindingTest works on the applicant table, BindingTypes on a small table it
// creates per column type, and the clearing test needs no database.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using testsupport::Engine;
using platform::widgets::ControlGroup;
using platform::widgets::WidgetControl;
using platform::widgets::setTag;

namespace {

const QString kApplicants = QStringLiteral("考生");
const QString kId = QStringLiteral("身份证号码");

// Builds a widget owned by its parent, so callers keep plain pointers and delete nothing. The text
// is applied to exactly QLineEdit and QLabel. For any other W the argument is dropped without a
// compile error, which is why tests with a platform TextBox call setText afterwards.
template <class W>
W* tagged(QWidget* parent, const QString& tag, const QString& text = {})
{
    auto* w = new W(parent);
    setTag(w, tag);
    if constexpr (std::is_same_v<W, QLineEdit> || std::is_same_v<W, QLabel>)
        w->setText(text);
    return w;
}

// Makes a drop-down owned by its parent and filled through the binding's own view of it. The edit
// style is set before the entries go in, so WidgetControl::addItem already sees the final style.
QComboBox* dropDown(QWidget* parent, const QString& tag, bool editable, const QStringList& entries)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable);
    setTag(combo, tag);
    // The entries go in through WidgetControl and not QComboBox::addItem, because a plain
    // QComboBox selects the first entry put into an empty list. Filled this way a list-only box
    // starts at index -1, which the gathering test relies on for its drop-down with nothing
    // selected. The wrapper ends with the function while the widget lives on in its parent.
    WidgetControl control(combo);
    for (const QString& entry : entries)
        control.addItem(entry);
    return combo;
}

// Fixture for the tests on the applicant table. The base supplies database, oper and the message
// recorder boxes. This class adds the loaded schema, a builder and a parent widget for the
// controls of one test. A test body's groups and WidgetControls are locals, so they are gone
// before form deletes the widgets they refer to.
class BindingTest : public testsupport::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or a fatal assertion in the base SetUp leaves that function alone, and control
        // still comes back here. Without this check, loadSchema would run on a database that was
        // not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        database->loadSchema();
        form = std::make_unique<QWidget>();
    }

    // Quoting is left to oper, so one SQL template serves both engines.
    QString q(const QString& name) const { return oper->QuoteName(name); }

    // An applicant row with the given text columns set, every other column at its default.
    void insertApplicant(const QString& id, const QList<std::pair<QString, QString>>& columns)
    {
        // The key column comes first in both lists, and names and values must stay in step by
        // position. A null QString becomes the SQL word NULL, while an empty but non-null one
        // becomes ''. Values are put between quotes as they are, so a caller with an apostrophe in
        // the text must pass it doubled.
        QStringList names{q(kId)};
        QStringList values{QStringLiteral("'%1'").arg(id)};
        for (const auto& [name, value] : columns) {
            names << q(name);
            values << (value.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(value));
        }
        // The three-argument arg call replaces all place markers in one pass, so a value that
        // itself contains something like %2 is not expanded again.
        database->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(q(kApplicants), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    }

    // Reads one row by its key. For an unknown id the recordset is open but already at its end,
    // which one test uses on purpose. If the query itself fails, a non-fatal failure is noted and
    // a recordset that was never opened comes back, so the caller goes on without dereferencing an
    // empty optional.
    db::Recordset applicant(const QString& id)
    {
        std::optional<db::Recordset> rs = oper->QueryR(
            QStringLiteral("select * from %1 where %2 = ?").arg(q(kApplicants), q(kId)), false,
            {db::Param::textValue(id)});
        EXPECT_TRUE(rs.has_value());
        return rs ? *rs : db::Recordset();
    }

    // Passed to NewRecords, this aims the later QueryUpdate at one applicant. The id travels as a
    // parameter and is not pasted into the text.
    BoundCondition idIs(const QString& id) const
    {
        return BoundCondition{q(kId) + QStringLiteral(" = ?"), {db::Param::textValue(id)}};
    }

    // Holds the table, condition and collected pairs between NewRecords and QueryUpdate. Filling
    // and clearing take their controls as arguments and need no NewRecords first.
    VBSQL builder;
    // Parent of the widgets made in a test, which are deleted along with it.
    std::unique_ptr<QWidget> form;
};

// ---- Filling ----

TEST_P(BindingTest, AGroupOfTenTextBoxesIsFilledEachFromItsOwnColumn)
{
    // Position n in this list is paired below with indexes[n], so the order here is the order of
    // adding and not the order in which the group walks.
    const QStringList columns{QStringLiteral("姓名"),   QStringLiteral("性别"),     QStringLiteral("民族"),
                              QStringLiteral("婚否"),   QStringLiteral("政治面貌"), QStringLiteral("出生日期"),
                              QStringLiteral("手机号码"), QStringLiteral("EMail"),    QStringLiteral("户口所在地"),
                              QStringLiteral("应聘岗位")};
    // Each column stores its own name plus a suffix, so a box filled from a neighbouring column
    // would show the wrong name and fail.
    QList<std::pair<QString, QString>> row;
    for (const QString& c : columns)
        row.append({c, c + QStringLiteral("的值")});
    insertApplicant(QStringLiteral("A1"), row);

    // Indexes with a gap, added out of order: the group still walks them by index.
    ControlGroup Text1(QStringLiteral("Text1"));
    // columns[0] lands at index 10, columns[1] at 0, columns[5] at 4 and columns[6] at 6, and
    // index 5 stays free. Walking by index therefore visits columns[1] to columns[9] and then
    // columns[0], which differs from the order of adding.
    const QList<int> indexes{10, 0, 1, 2, 3, 4, 6, 7, 8, 9};
    for (int n = 0; n < 10; ++n)
        Text1.add(indexes[n], tagged<QLineEdit>(form.get(), columns[n], QStringLiteral("old")));

    builder.SetControlsValue(applicant(QStringLiteral("A1")), {&Text1});

    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(Text1.at<QLineEdit>(indexes[n])->text(), columns[n] + QStringLiteral("的值")) << columns[n].toStdString();

    // Filling alone does not reveal the order of the walk. Gathering does, since Fields lists the
    // tags in the order the controls were visited. Nothing is written to the database here.
    builder.NewRecords(*oper, kApplicants);
    builder.AddRecord_Controls({&Text1});
    QStringList inIndexOrder;
    for (int index : Text1.indexes())
        inIndexOrder << platform::widgets::tag(Text1.item(index));
    EXPECT_EQ(builder.Fields(), inIndexOrder);
    EXPECT_EQ(builder.Fields().first(), columns[1]) << "index 0 comes first";
    EXPECT_EQ(builder.Fields().last(), columns[0]) << "index 10 comes last";
}

TEST_P(BindingTest, ASingleControlAndAGroupInOneListAreBothFilled)
{
    // Both drop-down values are entries of their lists, at index 0 for the first and 1 for the
    // second, so the selections checked below come from the row and not from a default.
    insertApplicant(QStringLiteral("A1"), {{QStringLiteral("姓名"), QStringLiteral("张三")},
                                           {QStringLiteral("性别"), QStringLiteral("男")},
                                           {QStringLiteral("民族"), QStringLiteral("蒙古族")}});
    auto* name = tagged<QLineEdit>(form.get(), QStringLiteral("姓名"));
    WidgetControl single(name);
    ControlGroup Combo1(QStringLiteral("Combo1"));
    Combo1.add(0, dropDown(form.get(), QStringLiteral("性别"), false, {QStringLiteral("男"), QStringLiteral("女")}));
    Combo1.add(1, dropDown(form.get(), QStringLiteral("民族"), false, {QStringLiteral("汉族"), QStringLiteral("蒙古族")}));
    // A group without members stands between the two filled ones and must neither stop the walk
    // nor disturb its neighbours.
    ControlGroup empty;

    builder.SetControlsValue(applicant(QStringLiteral("A1")), {&single, &empty, &Combo1});

    EXPECT_EQ(name->text(), QStringLiteral("张三"));
    EXPECT_EQ(Combo1.at<QComboBox>(0)->currentIndex(), 0);
    EXPECT_EQ(Combo1.at<QComboBox>(1)->currentIndex(), 1);
    EXPECT_EQ(Combo1.at<QComboBox>(1)->objectName(), QStringLiteral("Combo1(1)"));
}

TEST_P(BindingTest, ATagNamingNoColumnKeepsItsTextAndTheWalkGoesOn)
{
    // Both existing columns get a value, and the box for the second one sits after three boxes
    // that match no column. Its new text at index 4 shows that a failed lookup skips one control
    // and does not end the walk.
    insertApplicant(QStringLiteral("A1"), {{QStringLiteral("姓名"), QStringLiteral("张三")},
                                           {QStringLiteral("性别"), QStringLiteral("男")}});
    ControlGroup Text1;
    Text1.add(0, tagged<QLineEdit>(form.get(), QStringLiteral("姓名"), QStringLiteral("old")));
    Text1.add(1, tagged<QLineEdit>(form.get(), QStringLiteral("不存在的列"), QStringLiteral("kept")));
    Text1.add(2, tagged<QLineEdit>(form.get(), QString(), QStringLiteral("untagged")));
    Text1.add(3, tagged<QLineEdit>(form.get(), QStringLiteral("姓名 "), QStringLiteral("trailing blank")));
    Text1.add(4, tagged<QLineEdit>(form.get(), QStringLiteral("性别"), QStringLiteral("old")));
    // A drop-down keeps its selection as a text box keeps its text: index 1 must survive, whereas
    // treating the unknown column as empty would give -1.
    auto* list = dropDown(form.get(), QStringLiteral("不存在的列"), false, {QStringLiteral("a"), QStringLiteral("b")});
    list->setCurrentIndex(1);
    WidgetControl listControl(list);

    builder.SetControlsValue(applicant(QStringLiteral("A1")), {&Text1, &listControl});

    EXPECT_EQ(Text1.at<QLineEdit>(0)->text(), QStringLiteral("张三"));
    EXPECT_EQ(Text1.at<QLineEdit>(1)->text(), QStringLiteral("kept"));
    EXPECT_EQ(Text1.at<QLineEdit>(2)->text(), QStringLiteral("untagged"));
    EXPECT_EQ(Text1.at<QLineEdit>(3)->text(), QStringLiteral("trailing blank")) << "the tag is used exactly";
    EXPECT_EQ(Text1.at<QLineEdit>(4)->text(), QStringLiteral("男"));
    EXPECT_EQ(list->currentIndex(), 1);
}

TEST_P(BindingTest, ANullColumnEmptiesTheControl)
{
    // The null QStrings become SQL NULL in insertApplicant, so this tests missing values and not
    // stored empty texts.
    insertApplicant(QStringLiteral("A1"), {{QStringLiteral("姓名"), QString()}, {QStringLiteral("性别"), QString()},
                                           {QStringLiteral("民族"), QString()}, {QStringLiteral("奖惩情况"), QString()}});
    // Every control starts with a leftover text or selection, so an untouched control would be
    // noticed. A list without an empty entry can show emptiness only as index -1, while an
    // editable drop-down shows an empty edit text.
    auto* name = tagged<QLineEdit>(form.get(), QStringLiteral("姓名"), QStringLiteral("old"));
    auto* sex = dropDown(form.get(), QStringLiteral("性别"), false, {QStringLiteral("男"), QStringLiteral("女")});
    sex->setCurrentIndex(1);
    auto* nation = dropDown(form.get(), QStringLiteral("民族"), true, {QStringLiteral("汉族")});
    nation->setEditText(QStringLiteral("old"));
    auto* rewards = tagged<platform::widgets::TextBox>(form.get(), QStringLiteral("奖惩情况"));
    rewards->setText(QStringLiteral("old\r\nlines"));
    ControlGroup Text1;
    Text1.add(0, name);
    Text1.add(1, sex);
    Text1.add(2, nation);
    Text1.add(34, rewards);

    builder.SetControlsValue(applicant(QStringLiteral("A1")), {&Text1});

    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(sex->currentIndex(), -1);
    EXPECT_EQ(nation->currentText(), QString());
    EXPECT_EQ(rewards->text(), QString());
}

TEST_P(BindingTest, ARecordsetAtItsEndEmptiesTheControlsOfItsColumns)
{
    // One row is enough: the same recordset can stand on it or be moved past it.
    insertApplicant(QStringLiteral("A1"), {{QStringLiteral("姓名"), QStringLiteral("张三")}});
    struct Case {
        const char* name;
        bool moveToEnd;  // false: a query that found no row
    };
    // The two ways of reaching the end must act alike. At the end there is no value to read, but
    // the column list is still known, so tags naming a column are emptied while tags naming none
    // keep their content.
    for (const Case& c : {Case{"no row found", false}, Case{"moved past the last row", true}}) {
        SCOPED_TRACE(c.name);
        // The id is the key, so "A1" yields one row and a single moveNext passes it. The query for
        // "nobody" is at its end from the start.
        db::Recordset rs = applicant(QLatin1String(c.moveToEnd ? "A1" : "nobody"));
        if (c.moveToEnd)
            rs.moveNext();
        ASSERT_TRUE(rs.eof());

        // Fresh widgets are made for both cases, because the first pass has already emptied its
        // own.
        auto* name = tagged<QLineEdit>(form.get(), QStringLiteral("姓名"), QStringLiteral("old"));
        auto* unknown = tagged<QLineEdit>(form.get(), QStringLiteral("不存在的列"), QStringLiteral("kept"));
        auto* sex = dropDown(form.get(), QStringLiteral("性别"), false, {QStringLiteral("男"), QStringLiteral("女")});
        sex->setCurrentIndex(0);
        auto* other = dropDown(form.get(), QStringLiteral("不存在的列"), false, {QStringLiteral("男")});
        other->setCurrentIndex(0);
        ControlGroup group;
        group.add(0, name);
        group.add(1, unknown);
        group.add(2, sex);
        group.add(3, other);

        builder.SetControlsValue(rs, {&group});

        EXPECT_EQ(name->text(), QString());
        EXPECT_EQ(unknown->text(), QStringLiteral("kept"));
        EXPECT_EQ(sex->currentIndex(), -1);
        EXPECT_EQ(other->currentIndex(), 0);
    }
}

TEST_P(BindingTest, DropDownsSelectTheEntryEqualToTheValueOrShowIt)
{
    // The third entry ends in a blank. The value without the blank must not select it, which shows
    // that entries are compared without trimming.
    const QStringList entries{QStringLiteral("汉族"), QStringLiteral("蒙古族"), QStringLiteral("回族 ")};
    struct Case {
        const char* name;
        bool editable;
        QString value;
        int index;
        QString text;
    };
    // For a value outside the list the style decides: an editable box shows the text with index
    // -1, and a list-only box ends up empty with index -1.
    const QList<Case> cases{
        {"list-only, value in the list", false, QStringLiteral("蒙古族"), 1, QStringLiteral("蒙古族")},
        {"list-only, value not in the list", false, QStringLiteral("满族"), -1, QString()},
        {"list-only, value equal to an entry but for a blank", false, QStringLiteral("回族"), -1, QString()},
        {"editable, value in the list", true, QStringLiteral("蒙古族"), 1, QStringLiteral("蒙古族")},
        {"editable, value not in the list", true, QStringLiteral("满族"), -1, QStringLiteral("满族")},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The id is the key, so each case inserts a row of its own, A0 to A4.
        const QString id = QStringLiteral("A%1").arg(i);
        insertApplicant(id, {{QStringLiteral("民族"), c.value}});
        auto* combo = dropDown(form.get(), QStringLiteral("民族"), c.editable, entries);
        // Index 2 is expected by none of the cases, so a selection left standing fails the test.
        // WidgetControl::setText on a list-only box keeps the old selection when it refuses a
        // text, so the binding has to drop it itself.
        combo->setCurrentIndex(2);  // a selection from before

        WidgetControl control(combo);
        // The result is true even where the value is not in the list: a value that a drop-down
        // cannot show is no failure of the binding.
        EXPECT_TRUE(builder.SetControlValue(applicant(id), control));

        EXPECT_EQ(combo->currentIndex(), c.index);
        EXPECT_EQ(control.text(), c.text);
        EXPECT_EQ(combo->count(), entries.size()) << "the list itself is not changed";
    }
}

// ---- Clearing ----

TEST(BindingClear, ClearingEmptiesTextBoxesAndDropDownsWhateverTheirTags)
{
    // Clearing works from the control list alone, with no recordset, table or open connection.
    // Tags play no part, so a box whose tag names no column, or which has an empty tag, is emptied
    // too.
    QWidget form;
    auto* name = tagged<QLineEdit>(&form, QStringLiteral("不存在的列"), QStringLiteral("old"));
    auto* rewards = tagged<platform::widgets::TextBox>(&form, QString());
    rewards->setText(QStringLiteral("a\r\nb"));
    auto* listOnly = dropDown(&form, QStringLiteral("性别"), false, {QStringLiteral("男"), QStringLiteral("女")});
    listOnly->setCurrentIndex(1);
    // The empty text is an entry here, at index 1. Clearing moves the selection from 0 to 1,
    // whereas listOnly has no such entry and falls to -1.
    auto* withEmpty = dropDown(&form, QStringLiteral("婚否"), false, {QStringLiteral("是"), QString(), QStringLiteral("否")});
    withEmpty->setCurrentIndex(0);
    auto* editable = dropDown(&form, QStringLiteral("民族"), true, {QStringLiteral("汉族")});
    editable->setCurrentIndex(0);
    // Its tag names a real column, yet a label is not a bound kind, so the caption must stay.
    auto* label = tagged<QLabel>(&form, QStringLiteral("姓名"), QStringLiteral("caption"));
    ControlGroup group;
    group.add(0, name);
    group.add(1, rewards);
    group.add(2, listOnly);
    group.add(3, withEmpty);
    group.add(4, editable);
    group.add(5, label);

    VBSQL builder;
    builder.ClearControlsValue({&group});

    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(rewards->text(), QString());
    EXPECT_EQ(listOnly->currentIndex(), -1);
    EXPECT_EQ(withEmpty->currentIndex(), 1) << "the empty entry is the empty text";
    EXPECT_EQ(editable->currentIndex(), -1);
    EXPECT_EQ(editable->currentText(), QString());
    EXPECT_EQ(label->text(), QStringLiteral("caption"));
}

// ---- Gathering ----

TEST_P(BindingTest, GatheringAddsOnePairPerControlInListOrder)
{
    // Blanks at both ends and apostrophes check that gathering passes the text on raw. Any quoting
    // or escaping at this stage would show in Values.
    auto* name = tagged<QLineEdit>(form.get(), QStringLiteral("姓名"), QStringLiteral(" 张 '三' "));
    auto* rewards = tagged<platform::widgets::TextBox>(form.get(), QStringLiteral("奖惩情况"));
    rewards->setText(QStringLiteral("第一行\r\n第二行"));
    auto* nothingSelected = dropDown(form.get(), QStringLiteral("性别"), false, {QStringLiteral("男"), QStringLiteral("女")});
    auto* selected = dropDown(form.get(), QStringLiteral("民族"), false, {QStringLiteral("汉族"), QStringLiteral("蒙古族")});
    selected->setCurrentIndex(1);
    auto* typed = dropDown(form.get(), QStringLiteral("婚否"), true, {QStringLiteral("是")});
    typed->setEditText(QStringLiteral("未婚"));
    auto* untagged = tagged<QLineEdit>(form.get(), QString(), QStringLiteral("x"));
    WidgetControl single(name);
    // The members are added as 3, 1, 2 and gathered as 1, 2, 3. The list sets the order between
    // its elements, and the index sets it within a group.
    ControlGroup Combo1;
    Combo1.add(3, typed);
    Combo1.add(1, nothingSelected);
    Combo1.add(2, selected);
    ControlGroup Text1;
    Text1.add(34, rewards);
    Text1.add(40, untagged);

    builder.NewRecords(*oper, kApplicants);
    builder.AddRecord_Controls({&single, &Combo1, &Text1});

    // Fields and Values run in parallel, so position n in one belongs to position n in the other.
    // The control without a tag still adds its pair, under an empty field name, and the drop-down
    // with nothing selected adds an empty value.
    EXPECT_EQ(builder.Fields(), (QStringList{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("民族"),
                                             QStringLiteral("婚否"), QStringLiteral("奖惩情况"), QString()}));
    EXPECT_EQ(builder.Values(), (QStringList{QStringLiteral(" 张 '三' "), QString(), QStringLiteral("蒙古族"),
                                             QStringLiteral("未婚"), QStringLiteral("第一行\r\n第二行"),
                                             QStringLiteral("x")}));
}

TEST_P(BindingTest, TaggedLabelsAndOtherControlsAreLeftAlone)
{
    // Both columns hold values, so a label or button wrongly treated as bound would change its
    // caption when the row is shown.
    insertApplicant(QStringLiteral("A1"), {{QStringLiteral("姓名"), QStringLiteral("张三")},
                                           {QStringLiteral("性别"), QStringLiteral("男")}});
    auto* label = tagged<QLabel>(form.get(), QStringLiteral("姓名"), QStringLiteral("caption"));
    auto* button = new QPushButton(QStringLiteral("提交"), form.get());
    setTag(button, QStringLiteral("性别"));
    auto* frame = new QFrame(form.get());
    setTag(frame, QStringLiteral("性别"));
    // Shares its tag with the button and the frame. The one field name expected from gathering can
    // therefore come from this box alone.
    auto* box = tagged<QLineEdit>(form.get(), QStringLiteral("性别"));
    ControlGroup group;
    group.add(0, label);
    group.add(1, button);
    group.add(2, frame);
    group.add(3, box);
    WidgetControl singleLabel(label);
    // The same list goes through filling, gathering and clearing, so all three must agree on which
    // kinds are bound. The label occurs twice, inside the group and on its own, to cover both ways
    // in.
    const platform::ControlList list{&group, &singleLabel};

    builder.SetControlsValue(applicant(QStringLiteral("A1")), list);
    EXPECT_EQ(label->text(), QStringLiteral("caption"));
    EXPECT_EQ(button->text(), QStringLiteral("提交"));
    EXPECT_EQ(box->text(), QStringLiteral("男"));

    builder.NewRecords(*oper, kApplicants);
    builder.AddRecord_Controls(list);
    EXPECT_EQ(builder.Fields(), QStringList{QStringLiteral("性别")});

    builder.ClearControlsValue(list);
    EXPECT_EQ(label->text(), QStringLiteral("caption"));
    EXPECT_EQ(button->text(), QStringLiteral("提交"));
    EXPECT_EQ(box->text(), QString());
}

// ---- The single-control operations on their own ----

TEST_P(BindingTest, TheSingleControlOperationsReturnTheirFailure)
{
    insertApplicant(QStringLiteral("A1"), {{QStringLiteral("姓名"), QStringLiteral("张三")}});
    const db::Recordset rs = applicant(QStringLiteral("A1"));
    auto* known = tagged<QLineEdit>(form.get(), QStringLiteral("姓名"), QStringLiteral("old"));
    auto* unknown = tagged<QLineEdit>(form.get(), QStringLiteral("不存在的列"), QStringLiteral("kept"));
    auto* label = tagged<QLabel>(form.get(), QStringLiteral("不存在的列"), QStringLiteral("caption"));
    // The label's tag names no column either, like that of the unknown box. The box reports
    // failure and the label success, because a control of an unbound kind is passed over before
    // its tag matters.
    WidgetControl knownControl(known), unknownControl(unknown), labelControl(label);

    EXPECT_TRUE(builder.SetControlValue(rs, knownControl));
    EXPECT_EQ(known->text(), QStringLiteral("张三"));
    EXPECT_FALSE(builder.SetControlValue(rs, unknownControl));
    EXPECT_EQ(unknown->text(), QStringLiteral("kept"));
    EXPECT_TRUE(builder.SetControlValue(rs, labelControl)) << "a label is not bound, so nothing fails";
    EXPECT_FALSE(builder.SetControlValue(db::Recordset(), knownControl)) << "a recordset never opened has no fields";
    EXPECT_EQ(known->text(), QStringLiteral("张三"));

    // A full record refuses the next pair by result, and the walk swallows it.
    builder.NewRecords(*oper, kApplicants);
    // The pairs take the indexes 0 to 32767, which LastIndex confirms below. One more would need
    // index 32768, and that is the pair AddRecord_Control must refuse.
    for (int i = 0; i < 32768; ++i)
        builder.AddRecord(QStringLiteral("c"), QString());
    EXPECT_FALSE(builder.AddRecord_Control(knownControl));
    EXPECT_NO_THROW(builder.AddRecord_Controls({&knownControl, &unknownControl}));
    EXPECT_EQ(builder.LastIndex(), 32767);
    // Even with the record full this succeeds, since a label contributes no pair, and LastIndex
    // stays where it was.
    EXPECT_TRUE(builder.AddRecord_Control(labelControl));
    EXPECT_EQ(builder.LastIndex(), 32767);
    EXPECT_TRUE(boxes->shown.isEmpty()) << "the binding reports nothing itself";
}

// ---- Round trip of the applicant's row ----

// Every column of the applicant's row but the key and the photo, shown in a
// group of text boxes (the rewards in the several-line box), gathered back
// unchanged and written into another applicant's row, gives that row the same
// values.
TEST_P(BindingTest, AnApplicantRowShownAndSavedUnchangedKeepsEveryValue)
{
    // The condition 1=0 matches no row but still delivers the column list, so the test follows the
    // schema and needs no list of its own.
    const std::optional<db::Recordset> schema =
        oper->QueryR(QStringLiteral("select * from %1 where 1=0").arg(q(kApplicants)));
    ASSERT_TRUE(schema);
    QStringList names{q(kId)};
    QStringList literals{QStringLiteral("'A1'")};
    QStringList columns;
    for (int i = 0; i < schema->fieldCount(); ++i) {
        const db::Field f = schema->field(i);
        if (f.name() == kId || f.name() == QStringLiteral("照片"))
            continue;
        // The column is appended before its literal is chosen, so columns.size() counts from 1 for
        // the current column. Flags alternate, with TRUE at odd counts. Numbers cycle through 7,
        // 14 and 0: count 4 gives 4 % 3 * 7 = 7, and count 6 gives 0. Texts carry blanks at both
        // ends and a doubled apostrophe.
        columns << f.name();
        names << q(f.name());
        if (f.type() == db::ado::Boolean)
            literals << (columns.size() % 2 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        else if (f.type() == db::ado::Integer || f.type() == db::ado::BigInt)
            literals << QString::number((columns.size() % 3) * 7);  // 0 among them
        else if (f.name() == QStringLiteral("奖惩情况"))
            literals << QStringLiteral("'第一行\r\n第二行 '");
        else
            literals << QStringLiteral("' %1 O''Neil '").arg(f.name());
    }
    // Pins the number of columns covered. A column added to or removed from the schema stops the
    // test here, so that it is looked at and not passed over silently.
    ASSERT_EQ(columns.size(), 71);
    database->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(q(kApplicants), names.join(QStringLiteral(", ")), literals.join(QStringLiteral(", "))));
    // The target row starts with defaults, so values equal to the source can only arrive through
    // the update.
    insertApplicant(QStringLiteral("B2"), {});

    ControlGroup Text1(QStringLiteral("Text1"));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // The cast gives both branches of the conditional one pointer type, as TextBox and
        // QLineEdit pointers have none in common.
        QWidget* box = columns[i] == QStringLiteral("奖惩情况")
            ? static_cast<QWidget*>(new platform::widgets::TextBox(form.get()))
            : new QLineEdit(form.get());
        setTag(box, columns[i]);
        Text1.add(int(i), box);
    }
    // Kept until the end: the final comparison reads the original values from this recordset
    // again.
    const db::Recordset source = applicant(QStringLiteral("A1"));
    builder.SetControlsValue(source, {&Text1});

    // The position in columns is also the index in the group. indexOf gives -1 for a missing name,
    // hence the two assertions before item is called.
    const int audit = int(columns.indexOf(QStringLiteral("审核")));
    const int room = int(columns.indexOf(QStringLiteral("考场编号")));
    ASSERT_GE(audit, 0);
    ASSERT_GE(room, 0);
    WidgetControl auditBox(Text1.item(audit)), roomBox(Text1.item(room));
    EXPECT_TRUE(auditBox.text() == QStringLiteral("True") || auditBox.text() == QStringLiteral("False"));
    // The zero-based position plus one equals the count used when the literal was made. Position
    // 4, for instance, gives 5 % 3 * 7 = 14.
    EXPECT_EQ(roomBox.text(), QString::number((room + 1) % 3 * 7));

    // The condition turns the collected pairs into an update of row B2. Row A1 is not touched and
    // stays as the reference.
    builder.NewRecords(*oper, kApplicants, idIs(QStringLiteral("B2")));
    builder.AddRecord_Controls({&Text1});
    ASSERT_TRUE(builder.QueryUpdate());

    const db::Recordset copy = applicant(QStringLiteral("B2"));
    ASSERT_FALSE(copy.eof());
    // Both sides are read through the same driver and looked up by name, so a difference means
    // that the stored value changed on its way through the control.
    for (const QString& column : columns)
        EXPECT_EQ(copy.field(column).value(), source.field(column).value()) << column.toStdString();
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Tests written with TEST_P do not run until their suite is instantiated with parameters, which
// happens here for BindingTest.
QUENMOOR_ON_BOTH_ENGINES(BindingTest);

// ---- Round trip of column types ----

struct TypeCase {
    // Becomes part of the test name, so it must be unique in the table and made of letters, digits
    // and underscores.
    const char* name;
    const char* sqliteType;
    const char* pgType;
    const char* literal;  // as written in SQL, the same on both engines
    const char* shown;    // the text the control shows
    // Both reasons default to null, so a row with five entries runs on both engines and a sixth
    // entry skips it on SQLite alone.
    const char* sqliteSkip = nullptr;  // why the case cannot pass on SQLite yet
    const char* pgSkip = nullptr;      // why the case cannot pass on PostgreSQL yet
};

// GoogleTest picks this up for failure messages, which would otherwise show the parameter as raw
// bytes.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

// With 15 significant digits 0.30000000000000004 arrives as 0.3, and the last digits of
// 1234567890123456.78 are lost in the same way. The shown text is then already different before
// anything is written back.
const char* const kSqliteReadsFifteenDigits =
    "the SQLite driver hands a double over as a text of 15 significant digits, and the statement layer "
    "reads every value as text";

// The shown column fixes the text form. A timestamp at midnight drops its time, while a time at
// midnight keeps it. Decimals lose trailing zeros, so 3.1400 shows as 3.14 and 100.00 as 100.
// Doubles use the shortest text that reads back equal, with 1e20 written out in digits.
// 9007199254740993 is 2 to the power 53 plus one, which a double cannot hold, so a detour through
// floating point would be noticed. NULL shows as the empty text.
const TypeCase kTypeCases[] = {
    {"Text", "NVARCHAR(100)", "VARCHAR(100)", "' 张三 O''Neil; -- '", " 张三 O'Neil; -- "},
    {"FlagTrue", "BOOLEAN", "BOOLEAN", "TRUE", "True"},
    {"FlagFalse", "BOOLEAN", "BOOLEAN", "FALSE", "False"},
    {"Integer", "INTEGER", "INTEGER", "2147483647", "2147483647"},
    {"IntegerNegative", "INTEGER", "INTEGER", "-12", "-12"},
    {"IntegerNull", "INTEGER", "INTEGER", "NULL", ""},
    {"BigInt", "BIGINT", "BIGINT", "9007199254740993", "9007199254740993"},
    {"BigIntLargest", "BIGINT", "BIGINT", "9223372036854775807", "9223372036854775807"},
    {"Date", "DATE", "DATE", "'2024-05-01'", "2024-05-01"},
    {"DateNull", "DATE", "DATE", "NULL", ""},
    {"TimestampAtMidnight", "TIMESTAMP", "TIMESTAMP", "'2024-05-01 00:00:00'", "2024-05-01"},
    {"TimestampWithTime", "TIMESTAMP", "TIMESTAMP", "'2024-02-29 13:45:10'", "2024-02-29 13:45:10"},
    {"TimestampWithFraction", "TIMESTAMP", "TIMESTAMP", "'2024-02-29 23:59:59.25'", "2024-02-29 23:59:59.25"},
    {"Time", "TIME", "TIME", "'13:45:10'", "13:45:10"},
    {"TimeAtMidnight", "TIME", "TIME", "'00:00:00'", "00:00:00"},
    {"TimeWithFraction", "TIME", "TIME", "'07:05:00.5'", "07:05:00.5"},
    {"Numeric", "NUMERIC(18,2)", "NUMERIC(18,2)", "12.50", "12.5"},
    {"NumericWhole", "NUMERIC(18,2)", "NUMERIC(18,2)", "100.00", "100"},
    {"NumericNegativeFraction", "NUMERIC(18,2)", "NUMERIC(18,2)", "-0.05", "-0.05"},
    {"NumericNull", "NUMERIC(18,2)", "NUMERIC(18,2)", "NULL", ""},
    {"Decimal", "DECIMAL(12,4)", "DECIMAL(12,4)", "3.1400", "3.14"},
    {"NumericEighteenDigits", "NUMERIC(18,2)", "NUMERIC(18,2)", "1234567890123456.78", "1234567890123456.78",
     kSqliteReadsFifteenDigits},
    {"Double", "DOUBLE", "DOUBLE PRECISION", "0.1", "0.1"},
    {"DoubleShortestExact", "DOUBLE", "DOUBLE PRECISION", "0.30000000000000004", "0.30000000000000004",
     kSqliteReadsFifteenDigits},
    {"DoubleLarge", "DOUBLE", "DOUBLE PRECISION", "1e20", "100000000000000000000"},
    {"DoubleTiny", "DOUBLE", "DOUBLE PRECISION", "-1.5e-7", "-1.5e-07"},
    {"Real", "REAL", "REAL", "0.1", "0.1"},
};

// Fixture for one value of one column type on one engine. It is independent of BindingTest and its
// schema, and opens its own connection.
class BindingTypes : public ::testing::TestWithParam<std::tuple<Engine, TypeCase>> {
protected:
    void SetUp() override
    {
        // Availability is checked before connecting, so an engine that cannot be reached gives a
        // skipped test and not a failed one. GTEST_SKIP returns from SetUp, and the test body is
        // then not run.
        database = std::make_unique<testsupport::TestDatabase>(std::get<0>(GetParam()));
        if (!database->available())
            GTEST_SKIP() << database->unavailableReason().toStdString();
        // Created before the database is opened, so that messages are recorded from the first call
        // on oper.
        boxes = std::make_unique<platform::ScopedMessageRecorder>();
        ASSERT_TRUE(oper.OpenDataBase(database->connectionString(), false));
    }

    bool sqlite() const { return std::get<0>(GetParam()) == Engine::SQLite; }

    // Members are destroyed in reverse order, so oper goes first, while the database it is
    // connected to still exists. Keep database declared before oper.
    std::unique_ptr<testsupport::TestDatabase> database;
    std::unique_ptr<platform::ScopedMessageRecorder> boxes;
    VBDbOper oper;
};

TEST_P(BindingTypes, AValueShownAndGatheredBackUnchangedIsWrittenAsTheSameValue)
{
    const TypeCase& c = std::get<1>(GetParam());
    // A null reason means that the case runs. Setting the environment variable, whatever its
    // value, runs the skipped cases too, which shows whether a reason still holds.
    if (const char* reason = sqlite() ? c.sqliteSkip : c.pgSkip; reason && !qEnvironmentVariableIsSet("QUENMOOR_RUN_SKIPPED"))
        GTEST_SKIP() << reason;
    database->exec(QStringLiteral("CREATE TABLE sample_values (id INTEGER PRIMARY KEY, c %1)")
                       .arg(QLatin1String(sqlite() ? c.sqliteType : c.pgType)));
    // The literal goes into the statement unchanged, quotes included, so row 1 is stored by the
    // engine itself and not through the code under test. Row 2 leaves c out and starts as NULL.
    database->exec(QStringLiteral("INSERT INTO sample_values (id, c) VALUES (1, %1)").arg(QString::fromUtf8(c.literal)));
    database->exec(QStringLiteral("INSERT INTO sample_values (id) VALUES (2)"));
    // Reads the row afresh on each call, so the second call for row 2 sees what the update stored.
    const auto row = [this](int id) {
        std::optional<db::Recordset> rs = oper.QueryR(QStringLiteral("select * from sample_values where id = ?"), false,
                                                      {db::Param::numberValue(QString::number(id))});
        EXPECT_TRUE(rs);
        return rs ? *rs : db::Recordset();
    };

    QWidget form;
    ControlGroup Text1;
    Text1.add(0, tagged<QLineEdit>(&form, QStringLiteral("c"), QStringLiteral("old")));
    VBSQL builder;
    builder.SetControlsValue(row(1), {&Text1});
    const QString shown = Text1.at<QLineEdit>(0)->text();
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));

    // The shown text is the only thing carried over to row 2. No type information from row 1 goes
    // with it, so the builder has to turn the text back into a value that the column accepts.
    builder.NewRecords(oper, QStringLiteral("sample_values"),
                       BoundCondition{QStringLiteral("id = ?"), {db::Param::numberValue(QStringLiteral("2"))}});
    builder.AddRecord_Controls({&Text1});
    ASSERT_TRUE(builder.QueryUpdate()) << "the shown text " << shown.toStdString() << " was not taken back";

    // SQLite has no date type: it keeps dates as texts, which compare as dates through julianday.
    const bool dateText = sqlite() && (QLatin1String(c.sqliteType) == u"DATE" || QLatin1String(c.sqliteType) == u"TIMESTAMP");
    // A midnight timestamp is stored in row 1 as '2024-05-01 00:00:00' but shown as '2024-05-01'.
    // Written back in the short form the two texts would differ, while julianday gives the same
    // number for both. TIME columns are compared directly.
    const QString a = dateText ? QStringLiteral("julianday(a.c)") : QStringLiteral("a.c");
    const QString b = dateText ? QStringLiteral("julianday(b.c)") : QStringLiteral("b.c");
    // The engine itself compares the stored values, so an error in the driver's reading cannot
    // hide a difference. NULL = NULL is not true in SQL, hence the second branch for the null
    // cases. Each id names one row, so the count is 1 for equal values and 0 otherwise.
    const std::optional<db::Recordset> same = oper.QueryR(
        QStringLiteral("select count(*) from sample_values a, sample_values b where a.id = 1 and b.id = 2 "
                       "and (%1 = %2 or (a.c is null and b.c is null))")
            .arg(a, b));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->field(0).value().toLongLong(), 1) << "the row written holds another value";

    // The old text is put back first, so the check below passes only if filling from row 2 really
    // writes the box.
    Text1.at<QLineEdit>(0)->setText(QStringLiteral("old"));
    builder.SetControlsValue(row(2), {&Text1});
    EXPECT_EQ(Text1.at<QLineEdit>(0)->text(), shown);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Gives names such as SQLite_Text. The engine prefix keeps them unique, because every case name
// occurs once per engine.
std::string typeCaseName(const ::testing::TestParamInfo<std::tuple<Engine, TypeCase>>& info)
{
    return std::string(std::get<0>(info.param) == Engine::SQLite ? "SQLite_" : "PostgreSQL_")
        + std::get<1>(info.param).name;
}

// Each of the 27 type cases is paired with both engines, which makes 54 tests before any skips.
INSTANTIATE_TEST_SUITE_P(Types, BindingTypes,
                         ::testing::Combine(::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                                            ::testing::ValuesIn(kTypeCases)),
                         typeCaseName);

} // namespace
