#include "platform/widgets/textbox.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace platform::widgets {
namespace {

// Where the system text's position lands in the shown document, in which a
// CR LF pair is one line break.
int documentPosition(const QString& text, int position)
{
    const int end = std::clamp(position, 0, static_cast<int>(text.size()));
    int shown = 0;
    for (int i = 0; i < end; ++i) {
        const bool pairedCr = text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
        if (pairedCr && i + 1 < end)
            ++i;
        ++shown;
    }
    return shown;
}

} // namespace

TextBox::TextBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, &TextBox::takeUserEdit);
}

QString TextBox::text() const
{
    return text_;
}

void TextBox::setText(const QString& text)
{
    settingText_ = true;
    text_ = text;
    setPlainText(text);
    settingText_ = false;
}

void TextBox::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    const int last = document()->characterCount() - 1;
    cursor.setPosition(std::min(documentPosition(text_, position), last));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextBox::takeUserEdit()
{
    if (settingText_)
        return;
    // The raw text: toPlainText() would turn a no-break space into a plain
    // one and a line separator into a line end, characters nobody edited.
    // Its lines end in paragraph separators.
    text_ = document()->toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

} // namespace platform::widgets
