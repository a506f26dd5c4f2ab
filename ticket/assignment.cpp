#include "ticket/assignment.h"

#include "data/fieldtext.h"
#include "data/vbdboper.h"

#include <QStringList>

namespace ticket {

namespace {

QString joinStatement(const VBDbOper& dbOper)
{
    const auto q = [&dbOper](const QString& name) { return dbOper.QuoteName(name); };
    const QString applicant = q(QStringLiteral("考生"));
    const QString room = q(QStringLiteral("考场"));
    QStringList columns;
    for (const char16_t* c : {u"姓名", u"身份证号码", u"性别", u"民族", u"试卷语言", u"应聘岗位", u"座位号"})
        columns << applicant + QLatin1Char('.') + q(QString::fromUtf16(c));
    columns << room + QLatin1Char('.') + q(QStringLiteral("考场号"));
    columns << room + QLatin1Char('.') + q(QStringLiteral("地点")) + QStringLiteral(" as ") + q(QStringLiteral("考试地点"));
    return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" from ") + applicant
        + QStringLiteral(" inner join ") + room + QStringLiteral(" on ") + applicant + QLatin1Char('.')
        + q(QStringLiteral("考场编号")) + QStringLiteral(" = ") + room + QLatin1Char('.') + q(QStringLiteral("编号"))
        + QStringLiteral(" where ") + applicant + QLatin1Char('.') + q(QStringLiteral("身份证号码"))
        + QStringLiteral(" = ?");
}

} // namespace

Lookup readAssignment(VBDbOper& dbOper, const QString& selectId, Assignment* row)
{
    db::Recordset rs;
    if (!dbOper.Query(joinStatement(dbOper), &rs, false, {db::Param::textValue(selectId)}))
        return Lookup::Failed;
    bool empty = true;
    try {
        empty = rs.state() != 1 || rs.eof();
    } catch (const db::Error&) {
        return Lookup::Failed;
    }
    if (empty)
        return Lookup::NoRoom;
    const auto text = [&rs](const char16_t* name) { return fieldtext::FieldToText(rs, QString::fromUtf16(name)); };
    row->name = text(u"姓名");
    row->idNumber = text(u"身份证号码");
    row->sex = text(u"性别");
    row->ethnicGroup = text(u"民族");
    row->paperLanguage = text(u"试卷语言");
    row->post = text(u"应聘岗位");
    row->seat = text(u"座位号");
    row->room = text(u"考场号");
    row->place = text(u"考试地点");
    return Lookup::Found;
}

QString twoDigits(const QString& value)
{
    qsizetype i = 0;
    QString sign;
    if (!value.isEmpty() && (value.front() == u'-' || value.front() == u'+')) {
        if (value.front() == u'-')
            sign = QStringLiteral("-");
        i = 1;
    }
    if (i >= value.size())
        return value;
    for (qsizetype k = i; k < value.size(); ++k) {
        if (value.at(k) < u'0' || value.at(k) > u'9')
            return value;
    }
    // Leading zeros go, as they do when the text is read as a number.
    while (i < value.size() - 1 && value.at(i) == u'0')
        ++i;
    QString digits = value.mid(i);
    if (digits == QLatin1String("0"))
        sign.clear();
    return sign + digits.rightJustified(2, u'0');
}

QString ticketNumber(const QString& room, const QString& seat) { return twoDigits(room) + twoDigits(seat); }

QList<std::pair<QString, QString>> labelTexts(const Assignment& row, const QString& examDate,
                                              const QString& examTime)
{
    return {
        {QStringLiteral("姓名"), row.name},
        {QStringLiteral("身份证号码"), row.idNumber},
        {QStringLiteral("性别"), row.sex},
        {QStringLiteral("民族"), row.ethnicGroup},
        {QStringLiteral("试卷语言"), row.paperLanguage},
        {QStringLiteral("应聘岗位"), row.post},
        {QStringLiteral("座位号"), row.seat + QStringLiteral("号座位")},
        {QStringLiteral("准考证号"), ticketNumber(row.room, row.seat)},
        {QStringLiteral("考试地点"), row.place},
        {QStringLiteral("考场号"), row.room + QStringLiteral("号考场")},
        {QStringLiteral("考试日期"), examDate},
        {QStringLiteral("考试时间"), examTime},
    };
}

} // namespace ticket
