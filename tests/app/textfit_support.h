#pragma once
// Whether a window shows its texts whole: for every visible label, push button
// and group box title, the rectangle its text is drawn in (as the widget would
// draw it without any clipping) must lie inside the room the control gives it
// and inside every widget above it up to the window, each of which clips.
// And a way to run a window test at another screen DPI.

#include "support/programs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <optional>
#include <sstream>

namespace apptest {

struct TextPlace {
    QString text;
    QRect drawn; // where the text's pixels go, in the widget's coordinates
    QRect room;  // what the control gives the text, in the same coordinates
};

// The text of a label, push button or group box and where it is drawn;
// nothing for other widgets and for empty texts. Rich-text labels count
// too, laid out as their document.
inline std::optional<TextPlace> textPlace(const QWidget* w)
{
    const QFontMetrics metrics = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return std::nullopt;
        // As QLabel lays its text out: the contents rectangle less the margin
        // and the indent on the side the text is aligned to.
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                    -label->margin());
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
        if (indent > 0) {
            if (align & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            if (align & Qt::AlignRight)
                room.setRight(room.right() - indent);
            if (align & Qt::AlignTop)
                room.setTop(room.top() + indent);
            if (align & Qt::AlignBottom)
                room.setBottom(room.bottom() - indent);
        }
        int flags = int(align);
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        QRect drawn;
        if (rich) {
            // The document's height for the room's width, from the top.
            const int height = label->wordWrap() ? label->heightForWidth(room.width()) : label->sizeHint().height();
            drawn = QRect(room.topLeft(), QSize(label->wordWrap() ? room.width() : label->sizeHint().width(), height));
        } else {
            drawn = metrics.boundingRect(room, flags | Qt::TextShowMnemonic, label->text());
        }
        return TextPlace{label->text(), drawn, room};
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The text is centred in the contents; an icon beside it is not counted.
        const QRect drawn = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
        return TextPlace{button->text(), drawn, room};
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->title().isEmpty())
            return std::nullopt;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (box->isFlat())
            option.features |= QStyleOptionFrame::Flat;
        const QRect room = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        const QRect drawn
            = metrics.boundingRect(room, int(box->alignment()) | Qt::AlignVCenter | Qt::TextShowMnemonic, box->title());
        return TextPlace{box->title(), drawn, box->rect()};
    }
    return std::nullopt;
}

inline std::string describe(const QRect& r)
{
    std::ostringstream s;
    s << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return s.str();
}

// Fails for a widget whose text is cut by its own room or by a widget above
// it up to window; passes for widgets without a text.
inline ::testing::AssertionResult textWhollyVisible(const QWidget* w, const QWidget* window)
{
    const std::optional<TextPlace> place = textPlace(w);
    if (!place)
        return ::testing::AssertionSuccess();
    const std::string who = (w->objectName().isEmpty() ? std::string(w->metaObject()->className())
                                                       : w->objectName().toStdString())
        + " \"" + place->text.toStdString() + "\"";
    if (!place->room.contains(place->drawn)) {
        return ::testing::AssertionFailure() << who << ": the text needs " << describe(place->drawn)
                                             << " but the control gives it " << describe(place->room);
    }
    for (const QWidget* above = w->parentWidget(); above; above = above->parentWidget()) {
        const QRect drawn(w->mapTo(above, place->drawn.topLeft()), place->drawn.size());
        if (!above->rect().contains(drawn)) {
            return ::testing::AssertionFailure()
                << who << ": the text at " << describe(drawn) << " is cut by "
                << (above->objectName().isEmpty() ? above->metaObject()->className() : qPrintable(above->objectName()))
                << " (" << describe(above->rect()) << ")";
        }
        if (above == window)
            break;
    }
    return ::testing::AssertionSuccess();
}

// textWhollyVisible for every widget of window that is visible in it.
inline ::testing::AssertionResult textsWhollyVisible(const QWidget* window)
{
    std::vector<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets.push_back(child);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool failed = false;
    for (const QWidget* w : widgets) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        const ::testing::AssertionResult one = textWhollyVisible(w, window);
        if (!one) {
            if (!failed)
                result = ::testing::AssertionFailure();
            failed = true;
            result << "\n  " << one.message();
        }
    }
    return result;
}

// Set in a process that runAtDpi starts: the DPI it was started for.
inline constexpr const char* kDpiVariable = "QUENMOOR_TEST_DPI";

// Runs the tests of this executable that match filter in a process of their
// own whose screen has a logical DPI of dpi. Qt's scaling of the whole window
// is off there, so fonts and twips turn into pixels at that DPI itself, each
// rounded on its own, as on a desktop that runs the system at that DPI
// without scaling. The test can read the DPI it should see from kDpiVariable.
inline testsupport::ProgramRun runAtDpi(const QString& filter, int dpi)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    env.insert(QString::fromLatin1(kDpiVariable), QString::number(dpi));
    return testsupport::runProgram(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--gtest_filter=") + filter}, {}, env);
}

} // namespace apptest
