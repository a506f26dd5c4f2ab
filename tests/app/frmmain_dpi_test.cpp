// The application window at 96, 120, 144 and 192 DPI: the form follows the
// screen's DPI, and every caption, heading, button text and field text is
// drawn whole (nothing cut off by the control that holds it). Each DPI runs
// this program again on an offscreen screen of that DPI.
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/twips.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace {

const char* const kExpectDpi = "QUENMOOR_EXPECT_DPI";

// Where a text leaves its mark: the bounding box of the pixels that differ
// between the widget drawn with the text and drawn without it.
template <class W, class SetText> QRect textMark(W* w, const QString& text, SetText set)
{
    set(w, QString());
    const QImage bare = w->grab().toImage();
    set(w, text);
    const QImage with = w->grab().toImage();
    QRect mark;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != bare.pixel(x, y))
                mark |= QRect(x, y, 1, 1);
    return mark;
}

// The text's mark in its control is as large as in a control of the same
// kind, font and palette with room to spare: nothing of it is cut off.
template <class W, class SetText> void expectWhole(W* w, const QString& text, SetText set)
{
    SCOPED_TRACE(w->objectName().toStdString() + " " + text.toStdString());
    const QRect inPlace = textMark(w, text, set);
    W roomy;
    roomy.setFont(w->font());
    roomy.setPalette(w->palette());
    roomy.setEnabled(w->isEnabled());
    if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QLineEdit, W>)
        roomy.setAlignment(w->alignment());
    roomy.resize(w->width() * 2 + 40, w->height() * 3);
    const QRect spare = textMark(&roomy, text, set);
    ASSERT_FALSE(spare.isEmpty());
    EXPECT_LE(std::abs(inPlace.width() - spare.width()), 1) << "in place " << inPlace.width() << " wide, with room " << spare.width();
    EXPECT_LE(std::abs(inPlace.height() - spare.height()), 1) << "in place " << inPlace.height() << " high, with room " << spare.height();
}

TEST(MainWindowAtThisDpi, EveryTextIsDrawnWhole)
{
    if (qEnvironmentVariableIsEmpty(kExpectDpi))
        GTEST_SKIP() << "run by MainWindowAtEveryDpi on a screen of the DPI to check";
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const double dpi = twips::screenDpi();
    EXPECT_EQ(dpi, qEnvironmentVariable(kExpectDpi).toDouble()) << "the screen's logical DPI";

    platform::ScopedMessageRecorder boxes;
    VBDbOper unopened;
    frmMain window(unopened);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), twips::size(8985, 7230, dpi));
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("Text1(0)"))->geometry(), twips::rect(2580, 2400, 5535, 270, dpi));

    auto setLabel = [](QLabel* l, const QString& t) { l->setText(t); };
    auto setButton = [](QPushButton* b, const QString& t) { b->setText(t); };
    auto setLine = [](QLineEdit* e, const QString& t) { e->setText(t); };
    auto setCombo = [](QComboBox* c, const QString& t) {
        c->clear();
        if (!t.isEmpty()) {
            c->addItem(t);
            c->setCurrentIndex(0);
        }
    };
    // Short enough for the narrowest grid column (担任职务).
    const QString chinese = QStringLiteral("呼和浩特");
    auto* next = window.findChild<QPushButton*>(QStringLiteral("Command3"));
    // Page by page, each measured while it is the page in front; the
    // controls below the pages with the first.
    for (int k = 0; k < 5; ++k) {
        QWidget* page = window.findChild<QWidget*>(QStringLiteral("Frame1(%1)").arg(k));
        ASSERT_TRUE(page->isVisible());
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->parentWidget() != page && !(k == 0 && label->parentWidget() == &window))
                continue;
            const QString text = label->text();
            expectWhole(label, text, setLabel);
            label->setText(text);
            const QRect inParent(QPoint(0, 0), label->parentWidget()->size());
            EXPECT_TRUE(inParent.contains(label->geometry())) << label->objectName().toStdString() << " lies inside its page";
        }
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->parentWidget() != page && !(k == 0 && button->parentWidget() == &window))
                continue;
            const QString text = button->text();
            expectWhole(button, text, setButton);
            button->setText(text);
        }
        for (QLineEdit* field : page->findChildren<QLineEdit*>())
            expectWhole(field, chinese, setLine);
        for (QComboBox* list : page->findChildren<QComboBox*>())
            expectWhole(list, QStringLiteral("是否为退役大学生士兵"), setCombo);
        QTest::mouseClick(next, Qt::LeftButton);
    }

    // A caption never runs into its field.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->alignment() & Qt::AlignRight) {
            EXPECT_LE(label->geometry().right(), twips::toPixels(2580, dpi)) << label->text().toStdString();
        }
    }
    auto* status = window.findChild<QLabel*>(QStringLiteral("Label6"));
    EXPECT_LE(status->geometry().bottom(), window.height() - 1) << "the status line lies inside the window";
}

struct DpiCase {
    std::string name;
    int dpi;
    bool highDpiScaling;  // Qt scales the window as a whole; the form sees 96 DPI
};

class MainWindowAtEveryDpi : public ::testing::TestWithParam<DpiCase> {};

TEST_P(MainWindowAtEveryDpi, CaptionsAndTextsAreDrawnWhole)
{
    const DpiCase& c = GetParam();
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("{\"screens\":[{\"name\":\"test\",\"x\":0,\"y\":0,\"width\":3840,\"height\":2160,"
                           "\"logicalDpi\":%1}]}")
                .arg(c.dpi)
                .toUtf8());
    f.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), c.highDpiScaling ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(QString::fromLatin1(kExpectDpi), QString::number(c.highDpiScaling ? 96 : c.dpi));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MainWindowAtThisDpi.EveryTextIsDrawnWhole")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowAtEveryDpi,
                         ::testing::Values(DpiCase{"Dpi96", 96, false}, DpiCase{"Dpi120", 120, false},
                                           DpiCase{"Dpi144", 144, false}, DpiCase{"Dpi192", 192, false},
                                           DpiCase{"Dpi192Scaled", 192, true}),
                         [](const ::testing::TestParamInfo<DpiCase>& p) { return p.param.name; });

} // namespace
