// VBString::TextBoxAddItem on the multi-line text box of the windowing layer.
#include "platform/widgets/textbox.h"

#include "util/vbstring.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <ostream>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class TextBoxTest : public ::testing::Test {
protected:
    TextBoxTest() { box_.resize(200, 80); }

    bool caretAtEnd() const { return box_.textCursor().atEnd(); }

    platform::widgets::TextBox box_;
};

TEST_F(TextBoxTest, FirstItemBecomesTheText)
{
    VBString::instance().TextBoxAddItem(box_, QStringLiteral("first"));
    EXPECT_EQ(box_.text(), QStringLiteral("first"));
    EXPECT_EQ(box_.toPlainText(), QStringLiteral("first"));
    EXPECT_TRUE(caretAtEnd());
}

TEST_F(TextBoxTest, LaterItemsFollowCrLfLf)
{
    VBString::instance().TextBoxAddItem(box_, QStringLiteral("first"));
    VBString::instance().TextBoxAddItem(box_, QStringLiteral("second"));
    EXPECT_EQ(box_.text(), QStringLiteral("first\r\n\nsecond"));
    EXPECT_EQ(box_.toPlainText(), QStringLiteral("first\n\nsecond")) << "CR LF and LF each break the line";
    EXPECT_TRUE(caretAtEnd());
}

TEST_F(TextBoxTest, EmptyItemOnAnEmptyBoxLeavesItEmpty)
{
    VBString::instance().TextBoxAddItem(box_, QString());
    EXPECT_TRUE(box_.text().isEmpty());
    VBString::instance().TextBoxAddItem(box_, QStringLiteral("a"));
    EXPECT_EQ(box_.text(), QStringLiteral("a"));
}

TEST_F(TextBoxTest, ShowsTheLastLine)
{
    box_.show();
    for (int i = 0; i < 40; ++i)
        VBString::instance().TextBoxAddItem(box_, QStringLiteral("line %1").arg(i));
    QApplication::processEvents();
    ASSERT_GT(box_.verticalScrollBar()->maximum(), 0) << "the lines do not fit";
    EXPECT_TRUE(caretAtEnd());
    EXPECT_TRUE(box_.viewport()->rect().contains(box_.cursorRect())) << "the caret on the last line is in view";
    EXPECT_GT(box_.verticalScrollBar()->value(), 0);
    EXPECT_EQ(box_.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(TextBoxTest, SelStartCountsTheSystemTextsCharacters)
{
    box_.setText(QStringLiteral("ab\r\ncd"));
    box_.setSelStart(4); // before c: the CR LF pair is one break in the shown text
    EXPECT_EQ(box_.textCursor().position(), 3);
    box_.setSelStart(2);
    EXPECT_EQ(box_.textCursor().position(), 2);
    box_.setSelStart(100);
    EXPECT_TRUE(caretAtEnd());
    box_.setSelStart(-3);
    EXPECT_EQ(box_.textCursor().position(), 0);
}

TEST_F(TextBoxTest, UserEditsAreReadBackWithCrLf)
{
    VBString::instance().TextBoxAddItem(box_, QStringLiteral("first"));
    box_.show();
    box_.setFocus();
    QTest::keyClick(&box_, Qt::Key_Return);
    QTest::keyClicks(&box_, QStringLiteral("typed"));
    EXPECT_EQ(box_.text(), QStringLiteral("first\r\ntyped"));
    VBString::instance().TextBoxAddItem(box_, QStringLiteral("added"));
    EXPECT_EQ(box_.text(), QStringLiteral("first\r\ntyped\r\n\nadded"));
}

// A keystroke changes the character typed and nothing else: a no-break space
// and a line separator already in the text stay what they are.
TEST_F(TextBoxTest, UserEditsKeepTheCharactersTheyDidNotTouch)
{
    const QString before = QStringLiteral("A\u00a0B\u2028C\r\nD");
    box_.setText(before);
    box_.show();
    box_.setFocus();
    box_.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box_, QStringLiteral("!"));
    EXPECT_EQ(box_.text(), before + QStringLiteral("!"));
}

} // namespace
