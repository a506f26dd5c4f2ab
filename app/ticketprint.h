#pragma once
// The print action of the application window: a click on Command9
// "打印准考证". It reads the applicant's room afresh, fills the ticket panel,
// draws its verification mark, copies in the photo the form shows now, prints
// the panel (mDefinition::PrintPanel) and marks the applicant's row printed.

#include <QString>

class QLabel;
class QPushButton;
class TicketLabel;
class TicketPanel;
class VBDbOper;

namespace platform {
class ImageBox;
}
namespace platform::widgets {
class ControlGroup;
class PictureBox;
} // namespace platform::widgets

namespace ticketprint {

// The first label of LabelPrint, by index from 0 up, whose Tag equals text
// exactly; nullptr when none has it.
TicketLabel* FindPrintLabel(const platform::widgets::ControlGroup& LabelPrint, const QString& text);

// The print action for the applicant SelectID:
// - the join of 考生 and 考场 finds no row: "还没有考场安排,请过一段时间重试！"
//   (title "提示", information icon), and nothing changes;
// - it cannot run: Label6 reads "提示:无法连接数据库,请稍后重试！", and nothing
//   else changes;
// - otherwise Command9 reads "正在打印..." and is disabled while the twelve
//   labels are filled, the mark drawn on Picture1, Image1's picture copied
//   into Image2 and the panel printed through Picture7; the row's 打印 is then
//   set to "True" whatever the printer did (the update's result is not looked
//   at), and the button is restored.
// The form's deployment texts are read with the first print that finds a room.
void PrintTicket(VBDbOper& dbOper, const QString& SelectID, QPushButton& Command9, TicketPanel& Picture6,
                 platform::widgets::PictureBox& Picture7, const platform::ImageBox& Image1, QLabel& Label6);

} // namespace ticketprint
