#pragma once
// The seam through which the system shows message boxes. The windows install
// the Qt implementation; tests install a recorder; tools print to stderr.

#include <QString>
#include <QList>

namespace platform {

enum class MessageIcon { None, Information, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Modal; returns the button pressed.
    virtual MessageAnswer show(const QString& text, const QString& title,
                               MessageIcon icon, MessageButtons buttons) = 0;
};

// The process-wide seam. Never null: until something is installed it prints
// the message to stderr and answers Ok (or No for a question).
MessageBoxes& messageBoxes();
// Installs boxes (not owned; nullptr restores the default). Returns the previous one.
MessageBoxes* setMessageBoxes(MessageBoxes* boxes);

// Shorthand for the system's usual boxes.
MessageAnswer showMessage(const QString& text, const QString& title = {},
                          MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok);

// Records every box and answers from a script; for tests and headless runs.
class RecordingMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        QString text;
        QString title;
        MessageIcon icon;
        MessageButtons buttons;
    };
    MessageAnswer show(const QString& text, const QString& title,
                       MessageIcon icon, MessageButtons buttons) override;

    QList<Shown> shown;
    // Answers given to Yes/No questions in turn; when used up, No.
    QList<MessageAnswer> answers;
};

// Installs a recorder for the lifetime of the object and restores the previous seam.
class ScopedMessageRecorder : public RecordingMessageBoxes {
public:
    ScopedMessageRecorder();
    ~ScopedMessageRecorder() override;
    ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
    ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;
private:
    MessageBoxes* m_previous;
};

} // namespace platform
