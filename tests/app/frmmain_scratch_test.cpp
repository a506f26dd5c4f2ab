/*
 * Shows the main window on an unopened database object, saves pictures of it under /tmp and prints
 * measurements to the debug output. The tests hold no expectations; their results are for a person
 * to read. To find out whether text is cut off, they count the dark pixels of a widget with and
 * without its text and do the same for a taller widget: clearly more ink in the tall one means
 * that the normal height loses part of the letters.
 */
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
TEST(Scratch, Snap) {
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    platform::ScopedMessageRecorder boxes;
    VBDbOper unopened;
    frmMain w(unopened);
    w.show();
    QTest::qWaitForWindowExposed(&w);
    w.grab().save("/tmp/snap0.png");
    // snap0 shows the window as opened, and snap1 to snap4 show it after each of the four clicks.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(w.findChild<QPushButton*>("Command3"), Qt::LeftButton);
        w.grab().save(QString("/tmp/snap%1.png").arg(i+1));
    }
    auto* t5 = w.findChild<QLineEdit*>("Text1(5)");
    t5->setFocus();
    qDebug() << "focus" << QApplication::focusWidget() << t5->hasFocus();
}
#include <QScreen>
#include <QComboBox>
#include <QLabel>
// Frames and arrows count as well as letters, so a single result says little; callers subtract the
// count of the same widget without text.
static int ink(QWidget* w) {
    QImage img = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y) for (int x = 0; x < img.width(); ++x) if (qGray(img.pixel(x,y)) < 110) ++n;
    return n;
}
TEST(Scratch, Ink) {
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    qDebug() << "dpi" << QGuiApplication::primaryScreen()->logicalDotsPerInch();
    platform::ScopedMessageRecorder boxes;
    VBDbOper unopened;
    frmMain w(unopened);
    w.show();
    QTest::qWaitForWindowExposed(&w);
    auto* e = w.findChild<QLineEdit*>("Text1(0)");
    e->setText(QString());
    int empty = ink(e);
    e->setText(QStringLiteral("汉字gyp|Éj"));
    int full = ink(e);
    // Same font and width but three times the height, so that the letters have room above and
    // below.
    QLineEdit tall; tall.setFont(e->font()); tall.resize(e->width(), e->height()*3); tall.setText(e->text()); tall.show();
    e->grab().save("/tmp/e.png"); tall.grab().save("/tmp/tall.png"); int tfull = ink(&tall); tall.setText(""); int tempty = ink(&tall);
    qDebug() << "lineedit h" << e->height() << "ink" << full-empty << "tall ink" << tfull-tempty << "fm" << e->fontMetrics().height();
    auto* c = w.findChild<QComboBox*>("Combo1(0)");
    c->addItem(QStringLiteral("汉字gyp|Éj")); 
    // Index -1 shows no entry, which gives the count for the empty combo box.
    c->setCurrentIndex(-1); empty = ink(c); c->setCurrentIndex(0); full = ink(c);
    QComboBox tc; tc.addItem(c->itemText(0)); tc.resize(c->width(), c->height()*3); tc.show(); tc.setCurrentIndex(-1); tempty = ink(&tc); tc.setCurrentIndex(0); tfull=ink(&tc);
    qDebug() << "combo h" << c->height() << "ink" << full-empty << "tall ink" << tfull-tempty;
    auto* b = w.findChild<QPushButton*>("Command12");
    QPushButton tb(b->text()); tb.resize(b->width()*2, b->height()*3); tb.show();
    QPushButton eb(""); eb.resize(b->size()); eb.show(); QPushButton teb(""); teb.resize(tb.size()); teb.show();
    qDebug() << "button h" << b->height() << "ink" << ink(b)-ink(&eb) << "tall" << ink(&tb)-ink(&teb);
    w.grab().save("/tmp/ink.png");
}
TEST(Scratch, Ink2) {
    lookandfeel::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    platform::ScopedMessageRecorder boxes;
    VBDbOper unopened;
    frmMain w(unopened);
    w.show();
    QTest::qWaitForWindowExposed(&w);
    auto* e = w.findChild<QLineEdit*>("Text1(0)");
    // Lets a style sheet be tried from the environment without building again.
    if (qEnvironmentVariableIsSet("SS")) e->setStyleSheet(qEnvironmentVariable("SS"));
    QLineEdit tall; tall.setFont(e->font()); tall.resize(e->width(), e->height()*3); tall.show();
    for (QString t : {QStringLiteral("汉字测试"), QStringLiteral("gypq"), QStringLiteral("ÉÅ"), QStringLiteral("|[]"), QStringLiteral("abc@x.cn")}) {
      // Both empty counts are taken anew for each sample, before its text is set.
      e->setText(""); tall.setText(""); int e0 = ink(e), t0 = ink(&tall);
      e->setText(t); tall.setText(t);
      qDebug() << t << ink(e)-e0 << ink(&tall)-t0;
    }
}
