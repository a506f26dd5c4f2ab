#include "app/ticketprint.h"

#include "app/examparams.h"
#include "app/frmmain_form.h"
#include "app/mdefinition.h"
#include "app/ticketpanel.h"
#include "data/vbdboper.h"
#include "data/vbsql.h"
#include "platform/imagebox.h"
#include "platform/messagebox.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/picturebox.h"
#include "ticket/assignment.h"
#include "util/mark.h"

#include <QLabel>
#include <QPushButton>

namespace ticketprint {

namespace {

const QString kCaption = QStringLiteral("打印准考证");
const QString kPrinting = QStringLiteral("正在打印...");

// Restores the button however the print ends.
class ButtonWhilePrinting {
public:
    explicit ButtonWhilePrinting(QPushButton& button) : m_button(button), m_hadFocus(button.hasFocus())
    {
        m_button.setText(kPrinting);
        m_button.setEnabled(false);
        // Painted now: the print runs to its end before the next event.
        m_button.repaint();
    }
    ~ButtonWhilePrinting()
    {
        m_button.setText(kCaption);
        m_button.setEnabled(true);
        // Disabled, it handed the focus on (to 退出): the next Enter prints
        // another copy, as it did before, rather than closing the window.
        if (m_hadFocus)
            m_button.setFocus(Qt::OtherFocusReason);
    }
    ButtonWhilePrinting(const ButtonWhilePrinting&) = delete;
    ButtonWhilePrinting& operator=(const ButtonWhilePrinting&) = delete;

private:
    QPushButton& m_button;
    bool m_hadFocus;
};

void readFormTexts(VBDbOper& dbOper, TicketPanel& panel)
{
    QHash<QString, QString> parameters;
    if (ticket::readParameters(dbOper, &parameters))
        panel.setFormTexts(ticket::formTextsOf(parameters));
}

void markPrinted(VBDbOper& dbOper, const QString& selectId)
{
    VBSQL& record = VBSQL::instance();
    const BoundCondition applicant{dbOper.QuoteName(QStringLiteral("身份证号码")) + QStringLiteral("=?"),
                                   {db::Param::textValue(selectId)}};
    record.NewRecords(dbOper, QStringLiteral("考生"), applicant, BoundCondition{});
    record.AddRecord(QStringLiteral("打印"), QStringLiteral("True"));
    record.QueryUpdate();
}

} // namespace

TicketLabel* FindPrintLabel(const platform::widgets::ControlGroup& LabelPrint, const QString& text)
{
    for (int index : LabelPrint.indexes()) {
        QWidget* label = LabelPrint.item(index);
        if (platform::widgets::tag(label) == text)
            return qobject_cast<TicketLabel*>(label);
    }
    return nullptr;
}

void PrintTicket(VBDbOper& dbOper, const QString& SelectID, QPushButton& Command9, TicketPanel& Picture6,
                 platform::widgets::PictureBox& Picture7, const platform::ImageBox& Image1, QLabel& Label6)
{
    ticket::Assignment row;
    switch (ticket::readAssignment(dbOper, SelectID, &row)) {
    case ticket::Lookup::Failed:
        frmmainform::setStatus(&Label6, QStringLiteral("提示:无法连接数据库,请稍后重试！"));
        return;
    case ticket::Lookup::NoRoom:
        platform::showMessage(QStringLiteral("还没有考场安排,请过一段时间重试！"), QStringLiteral("提示"),
                              platform::MessageIcon::Information, platform::MessageButtons::Ok);
        return;
    case ticket::Lookup::Found:
        break;
    }
    if (!Picture6.hasFormTexts())
        readFormTexts(dbOper, Picture6);

    {
        ButtonWhilePrinting printing(Command9);
        QString number;
        for (const auto& [tag, text] : ticket::labelTexts(row, examparams::ExamDate(), examparams::ExamTime())) {
            if (TicketLabel* label = FindPrintLabel(Picture6.LabelPrint(), tag))
                label->setCaption(text);
            if (tag == QStringLiteral("准考证号"))
                number = text;
        }
        VBMD5_().Encode(Picture6.Picture1(), number);
        Picture6.Image2().setPicture(Image1.picture());
        mDefinition::PrintPanel(Picture6, Picture7);
        markPrinted(dbOper, SelectID);
    }
}

} // namespace ticketprint
