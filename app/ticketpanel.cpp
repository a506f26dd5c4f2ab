#include "app/ticketpanel.h"

#include "app/twips.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/picturebox.h"
#include "ticket/layout.h"

#include <QPainter>

TicketLabel::TicketLabel(int widthPixels, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(ticket::labelFont());
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFixedWidth(widthPixels);
    setCaption(QString());
}

void TicketLabel::setCaption(const QString& caption)
{
    setText(caption);
    setFixedHeight(ticket::captionHeight(caption, font(), width(), this));
    update();
}

void TicketLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ticket::drawCaption(painter, rect(), text(), font(), palette().color(QPalette::WindowText));
}

TicketPanel::TicketPanel(QWidget* parent) : TicketPanel(twips::screenDpi(), parent) {}

TicketPanel::TicketPanel(double dpi, QWidget* parent) : QWidget(parent), m_dpi(dpi)
{
    setObjectName(QStringLiteral("Picture6"));
    setFixedSize(ticket::panelSize(m_dpi));

    // Created in the order they are drawn without a window: labels, photo, mark.
    for (const ticket::LabelPlace& place : ticket::kLabels) {
        auto* label = new TicketLabel(ticket::pixels(place.left + place.width, m_dpi) - ticket::pixels(place.left, m_dpi),
                                      this);
        label->setObjectName(QStringLiteral("LabelPrint(%1)").arg(place.index));
        platform::widgets::setTag(label, ticket::toQString(place.tag));
        label->move(ticket::pixels(place.left, m_dpi), ticket::pixels(place.top, m_dpi));
        m_labelPrint.add(place.index, label);
    }

    m_image2 = new platform::widgets::ImageBox(this);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setBorder(false);
    m_image2->setGeometry(ticket::pixels(ticket::kPhotoPlace, m_dpi));

    m_picture1 = new platform::widgets::PictureBox(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(ticket::pixels(ticket::kMarkPlace, m_dpi));
    m_picture1->clear();
}

TicketPanel::~TicketPanel() = default;

void TicketPanel::setFormTexts(const ticket::FormTexts& texts)
{
    m_formTexts = texts;
    m_hasFormTexts = true;
    update();
}

void TicketPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ticket::drawForm(painter, m_formTexts, m_dpi);
}
