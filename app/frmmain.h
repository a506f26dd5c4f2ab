#pragma once
// frmMain: the applicant's workspace once the login window has handed over his
// ID-card number in SelectID. It is shown non-modal; closing it, the last
// window, ends the run.

#include <QString>
#include <QWidget>

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The ID-card number of the logged-in applicant: set before Load, never
    // changed by the window. The applicant's row is found by it.
    QString SelectID;

    // The load step; runs once, before the window is first shown (a later
    // call does nothing).
    void Load();
    bool isLoaded() const { return m_loaded; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_loaded = false;
};
