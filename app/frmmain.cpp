#include "app/frmmain.h"

#include "app/applicantform.h"
#include "app/examparams.h"
#include "app/lookandfeel.h"
#include "app/mdialog.h"
#include "app/photoload.h"
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "app/twips.h"
#include "data/vbdboper.h"
#include "data/vbsql.h"
#include "platform/messagebox.h"
#include "platform/widgets/imagebox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPhotoFilter
    = QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF|(*.JPG)|*.JPG|(*.BMP)|*.BMP|(*.GIF)|*.GIF");
const QString kSubmitted = QStringLiteral("提示：提交成功！");
const QString kSubmitFailed = QStringLiteral("提示：提交失败！");
const QString kUnsubmittedQuestion = QStringLiteral("有尚未提交的修改,确定退出吗？");
const QString kNotAPicture = QStringLiteral("所选文件不是可以读取的图片,请选择JPG、BMP或GIF格式的照片！");
const QString kPictureTooLarge = QStringLiteral("所选图片过大,请选择较小的照片！");
const QString kTitle = QStringLiteral("提示");

constexpr int kLastPage = 4;

} // namespace

frmMain::frmMain(QWidget* parent) : frmMain(VBDbOper::instance(), parent) {}

frmMain::frmMain(VBDbOper& dbOper, QWidget* parent)
    // A fixed window with a title and only a close button. Not a Qt::Tool
    // window: on Linux a tool window does not keep the run going once the
    // login window has closed, and may be missing from the task bar.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_db(dbOper)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quenmoor"));
    lookandfeel::fixWhiteCentred(this, frmmainform::kWidthTwips, frmmainform::kHeightTwips);
    frmmainform::build(this, m_form, twips::screenDpi());

    m_form.Command2->setEnabled(false);
    m_form.Command6->setEnabled(false);
    m_form.Command9->setEnabled(false);
    connect(m_form.Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(m_form.Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(m_form.Command6, &QPushButton::clicked, this, &frmMain::Command6_Click);
    connect(m_form.Command7, &QPushButton::clicked, this, &frmMain::Command7_Click);
    connect(m_form.Command9, &QPushButton::clicked, this, &frmMain::Command9_Click);
    connect(m_form.Command12, &QPushButton::clicked, this, &frmMain::Command12_Click);
}

frmMain::~frmMain() = default;

void frmMain::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const applicantform::Loaded loaded = applicantform::load(m_db, VBSQL::instance(), SelectID, m_form.Text1,
                                                             m_form.Combo1, *m_form.Image1, examparams::ExamPhase());
    m_canSubmit = loaded.view.submitEnabled;
    m_form.Command6->setEnabled(loaded.view.submitEnabled);
    m_form.Command9->setEnabled(loaded.view.printEnabled);
    frmmainform::setStatus(m_form.Label6, loaded.view.status);
    m_stored = applicantform::values(m_form.Text1, m_form.Combo1);
    m_photoPicked = false;
}

void frmMain::showEvent(QShowEvent* event)
{
    // A window shown without an explicit load still runs its load step first.
    Load();
    QWidget::showEvent(event);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (hasUnsubmittedEdits()
        && platform::showMessage(kUnsubmittedQuestion, kTitle, platform::MessageIcon::Question,
                                 platform::MessageButtons::YesNo)
            != platform::MessageAnswer::Yes) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool frmMain::hasUnsubmittedEdits() const
{
    // Edits that could never be submitted (registration closed, or the form
    // not loaded from the database) are not asked about.
    if (!m_canSubmit)
        return false;
    return m_photoPicked || applicantform::values(m_form.Text1, m_form.Combo1) != m_stored;
}

void frmMain::showPage(int page)
{
    // Only the page in front is shown, so that the tab order runs through the
    // fields the applicant sees; the others keep what was typed.
    QWidget* front = m_form.Frame1.item(page);
    front->setVisible(true);
    front->raise();
    for (int other : m_form.Frame1.indexes()) {
        if (other != page)
            m_form.Frame1.item(other)->setVisible(false);
    }
}

void frmMain::Command2_Click()
{
    if (m_currentPage <= 0)
        return;
    --m_currentPage;
    m_form.Command3->setEnabled(true);
    if (m_currentPage == 0) {
        // A disabled button hands its focus to the next one in the tab order;
        // it goes to the other paging button instead, so that one more press
        // of Enter pages back rather than doing what comes next.
        if (m_form.Command2->hasFocus())
            m_form.Command3->setFocus(Qt::OtherFocusReason);
        m_form.Command2->setEnabled(false);
    }
    showPage(m_currentPage);
}

void frmMain::Command3_Click()
{
    if (m_currentPage >= kLastPage)
        return;
    ++m_currentPage;
    m_form.Command2->setEnabled(true);
    if (m_currentPage == kLastPage) {
        // Next in the tab order is 提交: one more Enter on the last page would
        // submit the form (and send an accepted application back for review).
        if (m_form.Command3->hasFocus())
            m_form.Command2->setFocus(Qt::OtherFocusReason);
        m_form.Command3->setEnabled(false);
    }
    showPage(m_currentPage);
}

void frmMain::Command6_Click()
{
    frmmainform::setStatus(m_form.Label6, SaveApplication() ? kSubmitted : kSubmitFailed);
}

void frmMain::Command7_Click()
{
    close();
}

void frmMain::Command9_Click()
{
    ticketprint::PrintTicket(m_db, SelectID, *m_form.Command9, *m_form.Picture6, *m_form.Picture7, *m_form.Image1,
                             *m_form.Label6);
}

void frmMain::Command12_Click()
{
    const QString path = mDialog::ShowOpenDialog(this, kPhotoFilter);
    if (path.isEmpty())
        return;
    const photoload::Result picked = photoload::load(path);
    if (picked.refusal != photoload::Refusal::None) {
        platform::showMessage(picked.refusal == photoload::Refusal::TooLarge ? kPictureTooLarge : kNotAPicture, kTitle,
                              platform::MessageIcon::Information, platform::MessageButtons::Ok);
        return;
    }
    m_form.Image1->setPicture(picked.picture);
    m_photoPicked = true;
}

bool frmMain::SaveApplication()
{
    const QStringList submitted = applicantform::values(m_form.Text1, m_form.Combo1);
    switch (applicantform::save(m_db, VBSQL::instance(), SelectID, m_form.Text1, m_form.Combo1, *m_form.Image1)) {
    case applicantform::Saved::Submitted:
        m_stored = submitted;
        m_photoPicked = false;
        return true;
    case applicantform::Saved::PhotoNotStored:
        m_stored = submitted;
        return false;
    case applicantform::Saved::Duplicate:
    case applicantform::Saved::NumberRefused:
        // The page in front stays; the number field takes the focus.
        m_form.Text1.item(5)->setFocus();
        return false;
    case applicantform::Saved::Failed:
        break;
    }
    return false;
}
