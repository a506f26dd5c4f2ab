#pragma once
// What a ticket shows: the applicant's row of 考生 joined with his room of 考场,
// read afresh for each print, and the texts of the twelve labels made of it.

#include <QList>
#include <QString>

#include <utility>

class VBDbOper;

namespace ticket {

// The join row, each value read as text (a null reads as the empty text).
struct Assignment {
    QString name;          // 考生.姓名
    QString idNumber;      // 考生.身份证号码
    QString sex;           // 考生.性别
    QString ethnicGroup;   // 考生.民族
    QString paperLanguage; // 考生.试卷语言
    QString post;          // 考生.应聘岗位
    QString seat;          // 考生.座位号
    QString room;          // 考场.考场号
    QString place;         // 考场.地点, as 考试地点
};

enum class Lookup {
    Found,  // the applicant has a room
    NoRoom, // no row: no 考场编号, or one naming no room (or no such applicant)
    Failed, // the query could not run (the connection is lost, say)
};

// The join for the applicant whose ID-card number is selectId (a bound
// value); only the first row counts. Nothing is shown.
Lookup readAssignment(VBDbOper& dbOper, const QString& selectId, Assignment* row);

// A room or seat number written with the number format "00": a whole number
// of at least two digits, a leading zero added when needed, never cut (3
// gives 03, 105 gives 105). A value that is not a whole number, the empty
// text among them, is kept as it is.
QString twoDigits(const QString& value);
// The ticket number: room and seat, each as twoDigits, joined (3 and 7 give
// 0307, 12 and 105 give 12105).
QString ticketNumber(const QString& room, const QString& seat);

// The twelve labels' texts by tag, in the order the print fills them: 姓名,
// 身份证号码, 性别, 民族, 试卷语言, 应聘岗位, 座位号, 准考证号, 考试地点, 考场号,
// 考试日期, 考试时间.
QList<std::pair<QString, QString>> labelTexts(const Assignment& row, const QString& examDate,
                                              const QString& examTime);

} // namespace ticket
