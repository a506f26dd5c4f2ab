// The binding's view of Qt widgets: tags, kinds, texts and selections of text
// boxes and drop-down lists, and control groups in index order.

#include "platform/widgets/controls.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/textbox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <ostream>

// Checks how the binding sees Qt widgets, without any database. A WidgetControl wraps one widget
// and reports its tag, kind, text and selection, and a ControlGroup holds such controls under
// indexes that may have gaps. The tests change a widget through the wrapper and then compare the
// wrapper's answers, and in places the widget's own state, with the expected result. Binding code
// relies on these rules, above all on setText reporting whether a text was taken.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using platform::Control;
using platform::widgets::ControlGroup;
using platform::widgets::WidgetControl;
using platform::widgets::setTag;
using platform::widgets::tag;

// The tag lives in the widget's dynamic property "Tag", so any wrapper around the same widget
// reads the same one. Blanks are kept, since a tag must match a column name exactly. An untagged
// widget and a null pointer both give the empty tag.
TEST(WidgetTag, IsKeptExactlyWithTheWidget)
{
    QLineEdit box;
    EXPECT_EQ(tag(&box), QString());
    setTag(&box, QStringLiteral(" 姓名 EMail "));
    EXPECT_EQ(tag(&box), QStringLiteral(" 姓名 EMail "));
    EXPECT_EQ(box.property("Tag").toString(), QStringLiteral(" 姓名 EMail "));
    EXPECT_EQ(WidgetControl(&box).tag(), QStringLiteral(" 姓名 EMail "));
    EXPECT_EQ(tag(nullptr), QString());
}

TEST(WidgetControlKind, TextBoxesAndDropDownsAreBoundAndEverythingElseIsNot)
{
    struct Case {
        const char* name;
        // Makes a widget without a parent, so the loop takes ownership of it in a unique_ptr.
        std::function<QWidget*()> make;
        Control::Kind kind;
    };
    const std::vector<Case> cases{
        {"one-line box", [] { return new QLineEdit; }, Control::Kind::TextBox},
        {"several-line box", [] { return new platform::widgets::TextBox; }, Control::Kind::TextBox},
        {"list-only drop-down", [] { return new QComboBox; }, Control::Kind::DropDown},
        {"editable drop-down",
         [] {
             auto* c = new QComboBox;
             c->setEditable(true);
             return c;
         },
         Control::Kind::DropDown},
        {"label", [] { return new QLabel(QStringLiteral("caption")); }, Control::Kind::Other},
        {"button", [] { return new QPushButton(QStringLiteral("提交")); }, Control::Kind::Other},
        {"frame", [] { return new QFrame; }, Control::Kind::Other},
        {"image box", [] { return new platform::widgets::ImageBox; }, Control::Kind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget(c.make());
        // All the widgets get a tag, which shows that the kind depends on the widget's type and
        // not on whether it is tagged.
        setTag(widget.get(), QStringLiteral("姓名"));
        WidgetControl control(widget.get());
        EXPECT_EQ(control.kind(), c.kind);
        // Unbound kinds refuse a text and read as empty. For the label this holds although it has
        // a caption, so gathering cannot pick captions up as values.
        if (c.kind == Control::Kind::Other) {
            EXPECT_FALSE(control.setText(QStringLiteral("x")));
            EXPECT_EQ(control.text(), QString());
            EXPECT_EQ(control.listIndex(), -1);
        }
    }
}

TEST(WidgetControlText, TextBoxesKeepTheWholeTextExactly)
{
    const QString lines = QStringLiteral(" 第一行\r\n第二行\t'\"; ");
    // 40000 characters exceed QLineEdit's default limit of 32767, beyond which a plain setText
    // would cut the text.
    const QString longText(40000, QLatin1Char('x'));
    QLineEdit line;
    platform::widgets::TextBox several;
    for (QWidget* widget : std::initializer_list<QWidget*>{&line, &several}) {
        WidgetControl control(widget);
        // The empty text comes last, so it has to replace the long one and is not merely the
        // starting state.
        for (const QString& text : {lines, longText, QString()}) {
            EXPECT_TRUE(control.setText(text));
            EXPECT_EQ(control.text(), text);
        }
    }
    QLineEdit limited;
    // The text below has 19 characters, one more than this limit. QLineEdit alone would drop the
    // last one, and a form saved unchanged would then write a shortened value.
    limited.setMaxLength(18);
    WidgetControl control(&limited);
    control.setText(QStringLiteral("11010519491231002X0"));
    EXPECT_EQ(control.text(), QStringLiteral("11010519491231002X0")) << "a stored value longer than the limit is shown whole";
}

TEST(WidgetControlDropDown, TextsAndSelectionsOfBothStyles)
{
    struct Case {
        const char* name;
        bool editable;
        int before;  // the selection before setText
        QString text;
        // The expected result of setText. A refusal also leaves index and text as they were: with
        // 男 selected, the list-only box stays at index 0.
        bool taken;
        int index;
        QString shown;
    };
    const QList<Case> cases{
        {"list-only takes an entry", false, -1, QStringLiteral("女"), true, 1, QStringLiteral("女")},
        {"list-only refuses another text and keeps its state", false, 0, QStringLiteral("其他"), false, 0,
         QStringLiteral("男")},
        {"list-only matches case exactly", false, -1, QStringLiteral("a"), false, -1, QString()},
        {"list-only refuses the empty text without an empty entry", false, 1, QString(), false, 1,
         QStringLiteral("女")},
        {"editable selects an equal entry", true, -1, QStringLiteral("女"), true, 1, QStringLiteral("女")},
        {"editable shows another text with no entry selected", true, 0, QStringLiteral("其他"), true, -1,
         QStringLiteral("其他")},
        {"editable takes the empty text", true, 0, QString(), true, -1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox combo;
        combo.setEditable(c.editable);
        WidgetControl control(&combo);
        // The entries get the indexes 0, 1 and 2. The upper-case A is there for the case that
        // offers a lower-case a and must be refused.
        for (const char* entry : {"男", "女", "A"})
            control.addItem(QString::fromUtf8(entry));
        if (!c.editable) {
            EXPECT_EQ(combo.currentIndex(), -1) << "a filled list-only list starts with no selection";
        }
        // Set explicitly for both styles, so that each case starts from a known selection whatever
        // filling the list has left behind.
        control.setListIndex(c.before);

        EXPECT_EQ(control.setText(c.text), c.taken);
        EXPECT_EQ(control.listIndex(), c.index);
        EXPECT_EQ(control.text(), c.shown);
        EXPECT_EQ(control.listCount(), 3);
    }
}

TEST(WidgetControlDropDown, ListIndexOutsideTheListSelectsNothing)
{
    // With two entries, index 2 is the first one past the end. It clears the selection and does
    // not keep the old one or fail. The editable box must lose its edit text as well, so both
    // styles read as empty.
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "list-only");
        QComboBox combo;
        combo.setEditable(editable);
        WidgetControl control(&combo);
        control.addItem(QStringLiteral("男"));
        control.addItem(QStringLiteral("女"));
        control.setListIndex(1);
        EXPECT_EQ(control.text(), QStringLiteral("女"));
        control.setListIndex(2);
        EXPECT_EQ(control.listIndex(), -1);
        EXPECT_EQ(control.text(), QString());
        // Selects an entry again, so that the following -1 has something to clear.
        control.setListIndex(0);
        control.setListIndex(-1);
        EXPECT_EQ(control.listIndex(), -1);
        EXPECT_EQ(control.text(), QString());
        control.clearList();
        EXPECT_EQ(control.listCount(), 0);
    }
}

TEST(WidgetControl, AWidgetDeletedMeanwhileIsAnUntaggedOtherControl)
{
    auto* box = new QLineEdit;
    setTag(box, QStringLiteral("姓名"));
    WidgetControl control(box);
    // The wrapper outlives its widget here and must notice the deletion. The calls below then
    // answer as for an unbound control, so a binding walk over a stale wrapper skips it.
    delete box;
    EXPECT_EQ(control.kind(), Control::Kind::Other);
    EXPECT_EQ(control.tag(), QString());
    EXPECT_FALSE(control.setText(QStringLiteral("x")));
}

TEST(ControlGroup, MembersComeInIndexOrderWithGaps)
{
    QWidget form;
    ControlGroup Text1(QStringLiteral("Text1"));
    EXPECT_EQ(Text1.Count(), 0);
    EXPECT_TRUE(Text1.members().isEmpty());
    // Added out of order and with gaps. Count gives the 4 members and not the highest index plus
    // one.
    for (int index : {34, 0, 5, 2}) {
        auto* box = new QLineEdit(&form);
        setTag(box, QStringLiteral("列%1").arg(index));
        Text1.add(index, box);
    }
    EXPECT_EQ(Text1.Count(), 4);
    EXPECT_EQ(Text1.indexes(), (QList<int>{0, 2, 5, 34}));
    QStringList tags;
    for (platform::Control* member : Text1.members())
        tags << member->tag();
    EXPECT_EQ(tags, (QStringList{QStringLiteral("列0"), QStringLiteral("列2"), QStringLiteral("列5"), QStringLiteral("列34")}));
    EXPECT_EQ(Text1.item(5)->objectName(), QStringLiteral("Text1(5)"));
    // The typed lookup gives null when the member is of another class, and item gives null for an
    // index in a gap, so callers must check both.
    EXPECT_NE(Text1.at<QLineEdit>(34), nullptr);
    EXPECT_EQ(Text1.at<QComboBox>(34), nullptr);
    EXPECT_EQ(Text1.item(1), nullptr);

    // Adding at an index already in use replaces the member. The count stays at 4, and the new
    // widget takes the name Text1(5) built from group name and index.
    auto* replacement = new QComboBox(&form);
    Text1.add(5, replacement);
    EXPECT_EQ(Text1.Count(), 4);
    EXPECT_EQ(Text1.item(5), replacement);
    EXPECT_EQ(replacement->objectName(), QStringLiteral("Text1(5)"));

    // Without a group name there is nothing to build an object name from, so the widget keeps the
    // one it had.
    ControlGroup unnamed;
    auto* named = new QLineEdit(&form);
    named->setObjectName(QStringLiteral("Text2"));
    unnamed.add(0, named);
    EXPECT_EQ(named->objectName(), QStringLiteral("Text2")) << "a group without a name leaves object names alone";
}

} // namespace
