#pragma once
// A multi-line text box with a vertical scroll bar, over QPlainTextEdit.
//
// It holds the system's text exactly as set (line breaks CR LF, and whatever
// stray CR or LF a caller puts in) and shows it line by line: CR LF, a lone CR
// and a lone LF each break the line. When the user edits the box, its text is
// read back from the lines, joined with CR LF.

#include "util/ports.h"

#include <QPlainTextEdit>

namespace platform::widgets {

class TextBox : public QPlainTextEdit, public ports::TextBox {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString text() const override;
    void setText(const QString& text) override;
    // position counts the system text's characters; it is clamped to the text.
    void setSelStart(int position) override;

private:
    void takeUserEdit();

    QString text_;
    bool settingText_ = false;
};

} // namespace platform::widgets
