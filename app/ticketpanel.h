#pragma once
// Picture6, the admission ticket panel of the application window: 11245 x
// 17000 twips, white, the printed form as its background, carrying the twelve
// labels of the group LabelPrint, the photo Image2 and the mark Picture1 at
// their places. It lies below the window's visible area; the print renders
// it, with everything on it, into the print buffer Picture7.
//
// It draws with the same drawing as the ticket without a window
// (ticket/render.h), so both give the same ticket.

#include "platform/widgets/controls.h"
#include "ticket/form.h"

#include <QLabel>
#include <QWidget>

namespace platform::widgets {
class ImageBox;
class PictureBox;
} // namespace platform::widgets

// One label of LabelPrint: it keeps its width and grows downwards when its
// caption needs more lines (at least one line high). Set the caption with
// setCaption, which fits the height; the caption is plain text.
class TicketLabel : public QLabel {
    Q_OBJECT
public:
    TicketLabel(int widthPixels, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return text(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TicketPanel : public QWidget {
    Q_OBJECT
public:
    // The panel at the screen's DPI, its object name "Picture6".
    explicit TicketPanel(QWidget* parent = nullptr);
    // The panel laid out at dpi.
    explicit TicketPanel(double dpi, QWidget* parent = nullptr);
    ~TicketPanel() override;

    platform::widgets::PictureBox& Picture1() const { return *m_picture1; }
    platform::widgets::ImageBox& Image2() const { return *m_image2; }
    // The labels by their index, each tagged with the column it shows.
    const platform::widgets::ControlGroup& LabelPrint() const { return m_labelPrint; }

    // The deployment's texts of the printed form; until they are set the
    // form's places for them are empty.
    const ticket::FormTexts& formTexts() const { return m_formTexts; }
    void setFormTexts(const ticket::FormTexts& texts);
    bool hasFormTexts() const { return m_hasFormTexts; }

    // The DPI the panel is laid out at.
    double dpi() const { return m_dpi; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_dpi;
    platform::widgets::ControlGroup m_labelPrint;
    platform::widgets::PictureBox* m_picture1 = nullptr;
    platform::widgets::ImageBox* m_image2 = nullptr;
    ticket::FormTexts m_formTexts;
    bool m_hasFormTexts = false;
};
