#include "platform/messagebox.h"

#include <QTextStream>

#include <cstdio>
#include <utility>

namespace platform {

namespace {

class StderrMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer show(const QString& text, const QString& title, MessageIcon, MessageButtons buttons) override
    {
        QTextStream err(stderr);
        if (!title.isEmpty())
            err << title << ": ";
        err << text << "\n";
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

StderrMessageBoxes& fallback()
{
    static StderrMessageBoxes boxes;
    return boxes;
}

MessageBoxes* g_installed = nullptr;

} // namespace

MessageBoxes& messageBoxes() { return g_installed ? *g_installed : fallback(); }

MessageBoxes* setMessageBoxes(MessageBoxes* boxes) { return std::exchange(g_installed, boxes); }

MessageAnswer showMessage(const QString& text, const QString& title, MessageIcon icon, MessageButtons buttons)
{
    return messageBoxes().show(text, title, icon, buttons);
}

MessageAnswer RecordingMessageBoxes::show(const QString& text, const QString& title, MessageIcon icon,
                                          MessageButtons buttons)
{
    shown.append({text, title, icon, buttons});
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return answers.isEmpty() ? MessageAnswer::No : answers.takeFirst();
}

ScopedMessageRecorder::ScopedMessageRecorder() : m_previous(setMessageBoxes(this)) {}

ScopedMessageRecorder::~ScopedMessageRecorder() { setMessageBoxes(m_previous); }

} // namespace platform
