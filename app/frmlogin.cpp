#include "app/frmlogin.h"

#include "data/fieldtext.h"
#include "app/frmmain.h"
#include "app/lookandfeel.h"
#include "app/passwords.h"
#include "app/twips.h"
#include "data/vbdboper.h"
#include "data/vbsql.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <stdexcept>

namespace {

const QString kTable = QStringLiteral("考生");
const QString kNumberColumn = QStringLiteral("身份证号码");
const QString kPasswordColumn = QStringLiteral("登录密码");
const QString kNameColumn = QStringLiteral("姓名");

const QString kPromptEnterNumber = QStringLiteral("提示:请输入有效身份证号码登录！");
const QString kPromptNewApplicant = QStringLiteral("提示:欢迎报名,请确认密码后登录！");
const QString kPromptFound = QStringLiteral("提示:已找到您的报名信息,请输入密码！");
const QString kPromptPassword = QStringLiteral("提示:请输入有效密码！");
const QString kPromptMismatch = QStringLiteral("提示:两次输入的密码不同,请重新输入！");
const QString kPromptRegistrationFailed = QStringLiteral("提示:申请帐户失败,请联系人事部门！");
// Our own prompt for a look-up whose statement cannot run: the number must not
// be taken for an unregistered one.
const QString kPromptNoDatabase = QStringLiteral("提示:无法连接数据库,请稍后重试！");
const QString kPromptCannotCheck = QStringLiteral("提示:暂时无法验证密码,请稍后重试！");

const QString kWelcome = QStringLiteral(",欢迎您:[");

constexpr int kWindowWidth = 4725;
constexpr int kWindowHeight = 2295;

// A caption label: right-aligned with its right edge at rightTwips, sized to
// its text.
void placeCaption(QLabel* label, int rightTwips, int topTwips)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->adjustSize();
    const int right = twips::toPixels(rightTwips);
    label->move(right - label->width(), twips::toPixels(topTwips));
}

// Fields show "*" for every character typed.
void makePasswordField(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

} // namespace

frmLogin::frmLogin(QWidget* parent) : frmLogin(VBDbOper::instance(), parent) {}

frmLogin::frmLogin(VBDbOper& dbOper, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_db(dbOper)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    lookandfeel::fixWhiteCentred(this, kWindowWidth, kWindowHeight);
    buildControls();
}

frmLogin::~frmLogin() = default;

void frmLogin::buildControls()
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    lookandfeel::setWhite(Frame1);
    Frame1->setGeometry(twips::rect(75, 0, 4575, 1695));

    Label2 = new QLabel(QStringLiteral("身份证号码:"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeCaption(Label2, 1590, 525);

    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twips::rect(1680, 480, 2355, 270));

    Label3 = new QLabel(QStringLiteral("密码:"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    placeCaption(Label3, 1590, 885);

    Text2 = new QLineEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(twips::rect(1680, 840, 2355, 270));
    makePasswordField(Text2);

    Label4 = new QLabel(QStringLiteral("确认密码:"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    placeCaption(Label4, 1590, 1245);
    Label4->setVisible(false);

    Text3 = new QLineEdit(Frame1);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(twips::rect(1680, 1200, 2355, 270));
    makePasswordField(Text3);
    Text3->setVisible(false);

    Label1 = new QLabel(kPromptEnterNumber, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The longer prompts take two lines. With the Chinese face's tall lines
    // two of them need more than the label's 420 twips, so the label reaches
    // down to the window's bottom edge, and its font is made as small as it
    // must be for every prompt to show whole at the screen's DPI.
    Label1->setGeometry(twips::rect(120, 1800, 2805, kWindowHeight - 1800));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lookandfeel::fitFontToTextsRemembered(Label1,
                                          {kPromptEnterNumber, kPromptNewApplicant, kPromptFound, kPromptPassword,
                                           kPromptMismatch, kPromptRegistrationFailed, kPromptNoDatabase,
                                           kPromptCannotCheck});
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);

    Command1 = new QPushButton(QStringLiteral("登录"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips::rect(3000, 1800, 800, 375));
    Command1->setAutoDefault(false);

    Command4 = new QPushButton(QStringLiteral("退出"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setGeometry(twips::rect(3795, 1800, 800, 375));
    Command4->setAutoDefault(false);

    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->setFocusPolicy(Qt::NoFocus);
    Frame1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command4);

    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::returnPressed, this, &frmLogin::Text1_Enter);
    connect(Text2, &QLineEdit::returnPressed, this, &frmLogin::Text2_Enter);
    connect(Text3, &QLineEdit::returnPressed, this, &frmLogin::Command1_Click);
    connect(Command1, &QPushButton::clicked, this, &frmLogin::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);

    Text1->setFocus();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        // Only a move of the focus within the window counts as leaving the
        // field; switching to another window or opening a menu does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Text1_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

bool frmLogin::validNumberLength() const
{
    const qsizetype n = Text1->text().size();
    return n == 18 || n == 15;
}

void frmLogin::selectField(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

frmLogin::LookUp frmLogin::lookUpAccount(const QString& columns, db::Recordset* rs)
{
    // The form writes the number as typed, so a row may hold it with a
    // trailing blank or a small x; the look-up finds it as SQL Server's
    // collation would. (Before the connection is known it compares the same
    // way, which SQL Server reads as well.)
    const QString number = m_db.QuoteName(kNumberColumn);
    const QString sql = QStringLiteral("select ") + columns + QLatin1Char(',') + number + QStringLiteral(" from ")
        + m_db.QuoteName(kTable) + QStringLiteral(" where ")
        + db::sameTextCondition(m_db.Connection().engine(), number);
    m_accountNumber.clear();
    // A statement that cannot run (the connection is gone, say) is no answer
    // about the number: it must not be taken for an unregistered one.
    if (!m_db.Query(sql, rs, false, {db::Param::textValue(Text1->text())}))
        return LookUp::Failed;
    if (rs->eof())
        return LookUp::NoRow;
    m_accountNumber = fieldtext::FieldToText(*rs, kNumberColumn);
    return LookUp::Row;
}

void frmLogin::Text1_LostFocus()
{
    // Where the focus went: hiding Text3 moves it on when it went there.
    QWidget* target = QApplication::focusWidget();
    Label4->setVisible(false);
    Text3->setVisible(false);
    if (!validNumberLength())
        return;
    db::Recordset rs;
    switch (lookUpAccount(m_db.QuoteName(kPasswordColumn), &rs)) {
    case LookUp::Failed:
        Label1->setText(kPromptNoDatabase);
        break;
    case LookUp::NoRow:
        Label4->setVisible(true);
        Text3->setVisible(true);
        Label1->setText(kPromptNewApplicant);
        if (target == Text3)
            Text3->setFocus();
        break;
    case LookUp::Row:
        Label1->setText(kPromptFound);
        selectField(Text2);
        break;
    }
}

void frmLogin::Text1_Enter()
{
    // Moving the focus away runs the account look-up.
    selectField(Text2);
}

void frmLogin::Text2_Enter()
{
    if (Text3->isVisible())
        Text3->setFocus();
    else
        Command1_Click();
}

void frmLogin::Command1_Click()
{
    if (!validNumberLength()) {
        Label1->setText(kPromptEnterNumber);
        selectField(Text1);
        return;
    }
    if (Text2->text().isEmpty()) {
        Label1->setText(kPromptPassword);
        selectField(Text2);
        return;
    }
    db::Recordset rs;
    const LookUp found
        = lookUpAccount(m_db.QuoteName(kPasswordColumn) + QLatin1Char(',') + m_db.QuoteName(kNameColumn), &rs);
    if (found == LookUp::Failed) {
        Label1->setText(kPromptNoDatabase);
        return;
    }
    if (found == LookUp::NoRow) {
        // Text3 is compared even while it is hidden. Hidden (the number was
        // registered when it was left, or its look-up failed then), it is
        // shown now, so that the confirmation the prompt asks for can be typed.
        if (Text2->text() != Text3->text()) {
            Label1->setText(kPromptMismatch);
            Label4->setVisible(true);
            Text3->setVisible(true);
            selectField(Text2);
            return;
        }
        if (!registerAccount()) {
            Label1->setText(kPromptRegistrationFailed);
            return;
        }
        m_accountNumber = Text1->text();
        handOver(false, {});
        return;
    }
    const QString stored = fieldtext::FieldToText(rs, kPasswordColumn);
    switch (passwords::check(Text2->text(), stored)) {
    case passwords::Check::Matches:
        break;
    case passwords::Check::Differs:
        Label1->setText(kPromptPassword);
        selectField(Text2);
        return;
    case passwords::Check::CannotTell:
        // The machine is short of memory: the password may well be right.
        Label1->setText(kPromptCannotCheck);
        return;
    }
    if (!passwords::isHash(stored))
        upgradePlainPassword(stored);
    handOver(true, fieldtext::FieldToText(rs, kNameColumn));
}

bool frmLogin::registerAccount()
{
    const QString hashed = passwords::hash(Text2->text());
    if (hashed.isEmpty())
        return false;
    VBSQL& record = VBSQL::instance();
    try {
        record.NewRecords(m_db, kTable);
        record.AddRecord(kNumberColumn, Text1->text());
        record.AddRecord(kPasswordColumn, hashed);
    } catch (const std::overflow_error&) {
        return false;
    }
    return record.QueryInsert();
}

// A password the office's tools stored as typed is replaced by its hash once
// the applicant has matched it. The stored value is part of the condition, so
// a password changed meanwhile is left alone; a failure changes nothing and the
// login goes on (the next login tries again).
void frmLogin::upgradePlainPassword(const QString& stored)
{
    const QString hashed = passwords::hash(Text2->text());
    if (hashed.isEmpty())
        return;
    const QString sql = QStringLiteral("update ") + m_db.QuoteName(kTable) + QStringLiteral(" set ")
        + m_db.QuoteName(kPasswordColumn) + QStringLiteral("=? where ") + m_db.QuoteName(kNumberColumn)
        + QStringLiteral("=? and ") + m_db.QuoteName(kPasswordColumn) + QStringLiteral("=?");
    m_db.Query(sql, nullptr, false,
               {db::Param::textValue(hashed), db::Param::textValue(m_accountNumber),
                db::Param::textValue(stored)});
}

void frmLogin::handOver(bool withWelcome, const QString& name)
{
    // Closing the application window deletes it; being the last window then,
    // it ends the run.
    auto* window = new frmMain(m_db);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The row is found by the number as it holds it from here on.
    window->SelectID = m_accountNumber;
    window->Load();
    if (withWelcome && !name.isEmpty())
        window->setWindowTitle(window->windowTitle() + kWelcome + name + QLatin1Char(']'));
    window->show();
    emit handedOver(window);
    close();
}
