#pragma once
// frmLogin: the first window of the run. It identifies the applicant by his
// ID-card number and a password; a number without a row in 考生 registers (the
// password typed twice), a registered number has its password checked. Either
// way the number goes to frmMain through SelectID and this window closes.
// Everything is reported in the red prompt label Label1; the only message
// boxes come from the data access object when a registration insert fails.

#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class VBDbOper;
class frmMain;
namespace db {
class Recordset;
}

class frmLogin : public QWidget {
    Q_OBJECT
public:
    // Works on the shared data access object of the process.
    explicit frmLogin(QWidget* parent = nullptr);
    // Works on the given data access object (not owned; it outlives the window).
    explicit frmLogin(VBDbOper& dbOper, QWidget* parent = nullptr);
    ~frmLogin() override;

signals:
    // A login or registration succeeded and the application window is shown.
    // The window deletes itself when it is closed.
    void handedOver(frmMain* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class LookUp { NoRow, Row, Failed };

    void buildControls();
    // Reads the given columns of the applicant's row (the number in Text1,
    // bound) and remembers the number as the row holds it.
    LookUp lookUpAccount(const QString& columns, db::Recordset* rs);
    void Text1_LostFocus();
    void Text1_Enter();
    void Text2_Enter();
    void Command1_Click();
    void handOver(bool withWelcome, const QString& name);
    void selectField(QLineEdit* field);
    bool validNumberLength() const;
    bool registerAccount();
    void upgradePlainPassword(const QString& stored);

    VBDbOper& m_db;
    // The number as the row found by the last look-up holds it.
    QString m_accountNumber;
    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command4 = nullptr;
};
