#pragma once
// frmMain: the applicant's workspace once the login window has handed over his
// ID-card number in SelectID. Five pages of the application form in one place,
// paged with 上一页/下一页; the drop-downs filled from the dictionary; the
// applicant's row and photo loaded; submission while registration is open; the
// review state in the red status line Label6. It is shown non-modal; closing
// it, the last window, ends the run.

#include "app/frmmain_form.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QCloseEvent;
class VBDbOper;

class frmMain : public QWidget {
    Q_OBJECT
public:
    // Works on the shared data access object of the process.
    explicit frmMain(QWidget* parent = nullptr);
    // Works on the given data access object (not owned; it outlives the window).
    explicit frmMain(VBDbOper& dbOper, QWidget* parent = nullptr);
    ~frmMain() override;

    // The ID-card number of the logged-in applicant, set before Load. The
    // applicant's row is found by it. A submission that changes the number in
    // 身份证号码 moves the row, and SelectID follows it.
    QString SelectID;

    // The load step; runs once, before the window is first shown (a later
    // call does nothing).
    void Load();
    bool isLoaded() const { return m_loaded; }

    // The page in front, 0 to 4.
    qint16 CurrentPage() const { return m_currentPage; }

protected:
    void showEvent(QShowEvent* event) override;
    // Asks before edits that were never submitted are lost.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Command2_Click();
    void Command3_Click();
    void Command6_Click();
    void Command7_Click();
    void Command9_Click();
    void Command12_Click();

private:
    void showPage(int page);
    bool SaveApplication();
    bool hasUnsubmittedEdits() const;

    VBDbOper& m_db;
    frmmainform::Widgets m_form;
    bool m_loaded = false;
    qint16 m_currentPage = 0;
    // What the database holds of the form as far as this window knows: the
    // values after loading or after the last submission.
    QStringList m_stored;
    bool m_photoPicked = false;
    bool m_canSubmit = false;
};
