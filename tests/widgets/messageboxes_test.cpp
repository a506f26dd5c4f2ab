// The Qt message boxes behind the seam: title and text as given, the icon and
// buttons asked for, and the answer of the button pressed.
#include "platform/messagebox.h"
#include "platform/widgets/messageboxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <optional>
#include <string>

namespace {

struct BoxCase {
    std::string name;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
    QMessageBox::StandardButton press; // NoButton: close the box with Escape
    QMessageBox::Icon expectedIcon;
    QMessageBox::StandardButtons expectedButtons;
    platform::MessageAnswer expectedAnswer;
};

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

class MessageBoxesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxesTest, ShowsWhatWasAskedAndAnswersThePressedButton)
{
    const BoxCase& c = GetParam();
    platform::widgets::installMessageBoxes();
    std::optional<SeenBox> seen;
    // The box is modal: look at it and press its button from the event loop
    // it runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = SeenBox{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->isModal()};
        if (c.press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(c.press)->click();
    });
    const platform::MessageAnswer answer
        = platform::showMessage(QStringLiteral("数据库连接失败！"), QStringLiteral("提示"), c.icon, c.buttons);
    platform::setMessageBoxes(nullptr);

    ASSERT_TRUE(seen.has_value()) << "no modal box was shown";
    EXPECT_EQ(seen->title, QStringLiteral("提示"));
    EXPECT_EQ(seen->text, QStringLiteral("数据库连接失败！"));
    EXPECT_EQ(seen->icon, c.expectedIcon);
    EXPECT_EQ(seen->buttons, c.expectedButtons);
    EXPECT_TRUE(seen->modal);
    EXPECT_EQ(answer, c.expectedAnswer);
}

// A text that reads as markup (a stored value quoted in a description) is
// shown as written.
TEST(MessageBoxesTextTest, MarkupIsShownAsWritten)
{
    platform::widgets::installMessageBoxes();
    const QString text = QStringLiteral("The value \"<b>12</b> &lt;x&gt;\" cannot be converted.");
    std::optional<QString> shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            if (label->textFormat() == Qt::PlainText)
                shown = label->text();
        }
        box->accept();
    });
    platform::showMessage(text, QStringLiteral("错误信息"), platform::MessageIcon::Error, platform::MessageButtons::Ok);
    platform::setMessageBoxes(nullptr);
    ASSERT_TRUE(shown.has_value()) << "the box's text is not plain text";
    EXPECT_EQ(*shown, text);
}

using I = platform::MessageIcon;
using B = platform::MessageButtons;
using A = platform::MessageAnswer;

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxesTest,
    ::testing::Values(
        BoxCase{"InformationOk", I::Information, B::Ok, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok, A::Ok},
        BoxCase{"ErrorOk", I::Error, B::Ok, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, A::Ok},
        BoxCase{"NoIconOk", I::None, B::Ok, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, A::Ok},
        BoxCase{"QuestionYes", I::Question, B::YesNo, QMessageBox::Yes, QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No, A::Yes},
        BoxCase{"QuestionNo", I::Question, B::YesNo, QMessageBox::No, QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No, A::No},
        BoxCase{"QuestionClosedCountsAsNo", I::Question, B::YesNo, QMessageBox::NoButton, QMessageBox::Question,
                QMessageBox::Yes | QMessageBox::No, A::No},
        BoxCase{"OkClosedIsOk", I::Information, B::Ok, QMessageBox::NoButton, QMessageBox::Information,
                QMessageBox::Ok, A::Ok}),
    [](const ::testing::TestParamInfo<BoxCase>& p) { return p.param.name; });

TEST(MessageBoxesInstall, InstallingTwiceKeepsOneBoxesObject)
{
    platform::widgets::installMessageBoxes();
    platform::MessageBoxes* first = &platform::messageBoxes();
    platform::widgets::installMessageBoxes();
    EXPECT_EQ(&platform::messageBoxes(), first);
    EXPECT_NE(dynamic_cast<platform::widgets::QtMessageBoxes*>(first), nullptr);
    platform::setMessageBoxes(nullptr);
}

} // namespace
