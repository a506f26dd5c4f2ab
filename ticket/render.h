#pragma once
// The whole ticket drawn without a window, exactly as the application
// window's panel shows it: the form, the twelve labels, the photo stretched
// to its box and the verification mark.

#include "ticket/form.h"

#include <QHash>
#include <QImage>
#include <QString>

namespace ticket {

struct Content {
    QHash<QString, QString> captions; // the labels' texts by tag; a missing tag is an empty label
    QString markText;                 // the text whose mark is drawn (the ticket number)
    QImage photo;                     // null: no photo
    FormTexts form;
};

// The ticket at dpi dots per inch, the panel's size in pixels; the image
// carries that resolution.
QImage render(const Content& content, double dpi);

} // namespace ticket
