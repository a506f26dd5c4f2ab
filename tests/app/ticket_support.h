#pragma once
// What the ticket tests share: an applicant with a room on a test database,
// the controls of the application window the print action works on, and the
// checks of a printed page against the panel rendered directly.

#include "app/ticketpanel.h"
#include "app/twips.h"
#include "data/vbdboper.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/picturebox.h"
#include "support/dbfixture.h"
#include "ticket/layout.h"
#include "util/mark.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <memory>
#include <optional>

namespace tickettest {

inline const QString kNumber = QStringLiteral("150102199001011234");

// A literal for a statement: NULL for a null value.
inline QString literal(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Int)
        return QString::number(v.toInt());
    return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
}

// The applicant kNumber, accepted, with the room key and seat given.
inline void insertApplicant(testsupport::TestDatabase& db, const QVariant& roomKey, const QVariant& seat)
{
    db.exec(QStringLiteral("INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\", \"性别\", \"民族\", \"试卷语言\", "
                           "\"应聘岗位\", \"审核\", \"通过\", \"考场编号\", \"座位号\") VALUES ('%1', 'x', '张三丰', '男', "
                           "'汉族', '汉语', '计算机信息岗', %2, %2, %3, %4)")
                .arg(kNumber,
                     db.engine() == testsupport::Engine::PostgreSQL ? QStringLiteral("TRUE") : QStringLiteral("1"),
                     literal(roomKey), literal(seat)));
}

// 打印 of the applicant's row; nothing when the row cannot be read.
inline std::optional<bool> printedFlag(const testsupport::TestDatabase& db)
{
    VBDbOper reader;
    if (!reader.OpenDataBase(db.connectionString(), false))
        return std::nullopt;
    auto rs = reader.QueryR(QStringLiteral("select \"打印\" from \"考生\" where \"身份证号码\" = ?"), false,
                            {db::Param::textValue(kNumber)});
    if (!rs || rs->eof())
        return std::nullopt;
    return rs->field(0).value().toBool();
}

// A photo as picked from a file: a colour with a dark stripe.
inline QImage photo(QColor colour)
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(colour);
    QPainter(&image).fillRect(0, 70, 120, 20, Qt::darkBlue);
    return image;
}

// The controls of the application window that the print action takes, in a
// window of their own at the application window's places: the panel and
// the print buffer below the visible area.
struct Desk {
    Desk()
    {
        window = std::make_unique<QWidget>();
        window->setFixedSize(twips::size(8985, 7230));
        Picture6 = new TicketPanel(window.get());
        Picture6->move(twips::rect(0, 8880, 11245, 17000).topLeft());
        Picture7 = new platform::widgets::PictureBox(window.get());
        Picture7->setObjectName(QStringLiteral("Picture7"));
        Picture7->setGeometry(twips::rect(0, 9840, 2295, 255));
        Command9 = new QPushButton(QStringLiteral("打印准考证"), window.get());
        Command9->setObjectName(QStringLiteral("Command9"));
        Command9->setGeometry(twips::rect(6615, 6480, 1320, 375));
        Label6 = new QLabel(QStringLiteral("--"), window.get());
        Label6->setObjectName(QStringLiteral("Label6"));
        Label6->move(twips::rect(120, 6960, 0, 0).topLeft());
        Image1 = new platform::widgets::ImageBox(window.get());
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setGeometry(twips::rect(2580, 240, 1545, 2055));
    }

    std::unique_ptr<QWidget> window;
    TicketPanel* Picture6 = nullptr;
    platform::widgets::PictureBox* Picture7 = nullptr;
    QPushButton* Command9 = nullptr;
    QLabel* Label6 = nullptr;
    platform::widgets::ImageBox* Image1 = nullptr;
};

inline QImage renderPanel(QWidget& panel)
{
    QImage image(panel.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    panel.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// Where the panel's picture lies on a page rendered at scale times the
// screen's DPI: 150 twips right of the printable area's corner.
inline QPointF panelOriginOnPage(const QPageLayout& layout, double pageDpi)
{
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    return {(printable.left() / 72.0 + 150.0 / 1440.0) * pageDpi, printable.top() / 72.0 * pageDpi};
}

// The panel as a printer of the colour mode prints it: a grey-scale
// printer gets each pixel's grey level.
inline QImage asPrinted(const QImage& panel, QPrinter::ColorMode mode)
{
    if (mode == QPrinter::Color)
        return panel;
    QImage grey = panel.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

// How far the page differs from the panel (rendered at dpi) drawn at origin
// and scale: the share of the panel's pixels, within the page and the
// printable area, whose colour is off by more than a small tolerance.
inline double shareOfDifferentPixels(const QImage& page, const QImage& panel, QPointF origin, double scale,
                                     const QRectF& printableOnPage)
{
    qint64 compared = 0;
    qint64 different = 0;
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            const QPointF at = origin + QPointF((x + 0.5) * scale, (y + 0.5) * scale);
            if (!printableOnPage.contains(at))
                continue;
            const int px = static_cast<int>(at.x());
            const int py = static_cast<int>(at.y());
            if (px >= page.width() || py >= page.height())
                continue;
            const QRgb a = panel.pixel(x, y);
            const QRgb b = page.pixel(px, py);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            ++compared;
            if (d > 40)
                ++different;
        }
    }
    return compared == 0 ? 1.0 : static_cast<double>(different) / static_cast<double>(compared);
}

// The mark's cells read back from a page: each cell's centre dark or not.
inline mark::Grid markOnPage(const QImage& page, QPointF origin, double scale, double dpi)
{
    const QRect box = ticket::pixels(ticket::kMarkPlace, dpi);
    mark::Grid cells{};
    for (int r = 0; r < mark::kRows; ++r) {
        for (int c = 1; c <= mark::kColumns; ++c) {
            const double x = box.left() + mark::kCellPixels * (c - 1) + mark::kCellPixels / 2.0;
            const double y = box.top() + mark::kCellPixels * r + mark::kCellPixels / 2.0;
            const QPointF at = origin + QPointF(x * scale, y * scale);
            cells[static_cast<size_t>(r)][static_cast<size_t>(c - 1)]
                = qGray(page.pixel(static_cast<int>(at.x()), static_cast<int>(at.y()))) < 128;
        }
    }
    return cells;
}

// The mean colour of the photo's place on a page.
inline QColor photoOnPage(const QImage& page, QPointF origin, double scale, double dpi)
{
    const QRect box = ticket::pixels(ticket::kPhotoPlace, dpi);
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = box.top() + 2; y < box.bottom() - 2; y += 3) {
        for (int x = box.left() + 2; x < box.right() - 2; x += 3) {
            const QPointF at = origin + QPointF((x + 0.5) * scale, (y + 0.5) * scale);
            const QRgb p = page.pixel(static_cast<int>(at.x()), static_cast<int>(at.y()));
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return n == 0 ? QColor() : QColor(int(r / n), int(g / n), int(b / n));
}

} // namespace tickettest
