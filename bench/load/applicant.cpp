#include "load/applicant.h"

#include "load/form.h"

namespace load {

namespace {

const QString kTable = QStringLiteral("考生");
const QString kNumber = QStringLiteral("身份证号码");
const QString kPhoto = QStringLiteral("照片");

// The ten drop-downs, by index, and the dictionary entries each is filled from.
const char* const kLists[] = {"性别", "民族", "婚否", "政治面貌", "应聘岗位",
                              "试卷语言", "教育类别", "蒙语水平", "所服务基层项目", "是否为退役大学生士兵"};

// The photo goes into the field as SaveFile writes a file: the remainder
// first, then 2048 bytes a chunk.
void appendPhoto(db::Field& field, const QByteArray& bytes)
{
    constexpr qsizetype kChunk = 2048;
    const qsizetype rest = bytes.size() % kChunk;
    field.appendChunk(bytes.left(rest));
    for (qsizetype at = rest; at < bytes.size(); at += kChunk)
        field.appendChunk(bytes.mid(at, kChunk));
}

} // namespace

Applicant::Applicant(QString connectionString) : m_connectionString(std::move(connectionString)) {}

bool Applicant::connect() { return m_db.OpenDataBase(m_connectionString, false); }

Applicant::Found Applicant::lookUp(const QString& id)
{
    db::Recordset rs;
    const QString sql = QStringLiteral("select ") + m_db.QuoteName(QStringLiteral("登录密码")) + QStringLiteral(" from ")
        + m_db.QuoteName(kTable) + QStringLiteral(" where ") + m_db.QuoteName(kNumber) + QStringLiteral("=?");
    if (!m_db.Query(sql, &rs, false, {db::Param::textValue(id)}))
        return Found::Failed;
    return rs.eof() ? Found::NoRow : Found::Row;
}

Applicant::Found Applicant::logIn(const QString& id, QString* password)
{
    db::Recordset rs;
    const QString sql = QStringLiteral("select ") + m_db.QuoteName(QStringLiteral("登录密码")) + QLatin1Char(',')
        + m_db.QuoteName(QStringLiteral("姓名")) + QStringLiteral(" from ") + m_db.QuoteName(kTable)
        + QStringLiteral(" where ") + m_db.QuoteName(kNumber) + QStringLiteral("=?");
    if (!m_db.Query(sql, &rs, false, {db::Param::textValue(id)}))
        return Found::Failed;
    if (rs.eof())
        return Found::NoRow;
    if (password) {
        try {
            *password = rs.field(0).value().toString();
        } catch (const db::Error&) {
            return Found::Failed;
        }
    }
    return Found::Row;
}

bool Applicant::registerAccount(const QString& id, const QString& passwordHash)
{
    m_record.NewRecords(m_db, kTable);
    m_record.AddRecord(kNumber, id);
    m_record.AddRecord(QStringLiteral("登录密码"), passwordHash);
    return m_record.QueryInsert();
}

bool Applicant::loadWindow(const QString& id)
{
    const QString lists = QStringLiteral("select ") + m_db.QuoteName(QStringLiteral("值")) + QStringLiteral(" from ")
        + m_db.QuoteName(QStringLiteral("词典")) + QStringLiteral(" where ") + m_db.QuoteName(QStringLiteral("字段"))
        + QStringLiteral("=? order by ") + m_db.QuoteName(QStringLiteral("编号"));
    for (const char* list : kLists) {
        if (!m_db.Query(lists, nullptr, false, {db::Param::textValue(QString::fromUtf8(list))}))
            return false;
    }
    // As the window reads them: the row without its photo, then the photo.
    db::Recordset row;
    if (!m_db.QueryRows(QStringLiteral("select * from ") + m_db.QuoteName(kTable) + QStringLiteral(" where ")
                            + m_db.QuoteName(kNumber) + QStringLiteral("=?"),
                        &row, false, {db::Param::textValue(id)}, db::Recordset::BinaryValues::LeaveUnread))
        return false;
    db::Recordset picture;
    return m_db.Query(QStringLiteral("select ") + m_db.QuoteName(kPhoto) + QStringLiteral(" from ") + m_db.QuoteName(kTable)
                          + QStringLiteral(" where ") + m_db.QuoteName(kNumber) + QStringLiteral("=?"),
                      &picture, false, {db::Param::textValue(id)})
        && !row.eof();
}

Applicant::Submitted Applicant::submit(const QString& id, const QStringList& values, const QByteArray& bytes,
                                       void (*afterUpdate)())
{
    const BoundCondition own{m_db.QuoteName(kNumber) + QStringLiteral("=?"), {db::Param::textValue(id)}};
    const BoundCondition others{m_db.QuoteName(kNumber) + QStringLiteral("<>?"), {db::Param::textValue(id)}};
    if (!m_db.BeginTrans(false))
        return Submitted::Failed;
    m_record.NewRecords(m_db, kTable, own, others);
    const QStringList& columns = formColumns();
    for (qsizetype i = 0; i < columns.size(); ++i)
        m_record.AddRecord(columns[i], values.value(i));
    m_record.AddRecord(QStringLiteral("审核"), QStringLiteral("False"));
    m_record.AddRecord(QStringLiteral("通过"), QStringLiteral("False"));
    m_record.AddRecord(QStringLiteral("理由"), QString());
    m_record.AddRecord(QStringLiteral("打印"), QStringLiteral("False"));
    if (m_record.EqualRecord({kNumber})) {
        m_db.RollbackTrans();
        return Submitted::Duplicate;
    }
    if (!m_record.QueryUpdate()) {
        m_db.RollbackTrans();
        return Submitted::Failed;
    }
    if (afterUpdate)
        afterUpdate();
    // As SaveImage opens it: the photo it replaces is not fetched.
    db::Recordset rs;
    if (!m_db.QueryRows(QStringLiteral("select ") + m_db.QuoteName(kNumber) + QLatin1Char(',') + m_db.QuoteName(kPhoto)
                            + QStringLiteral(" from ") + m_db.QuoteName(kTable) + QStringLiteral(" where ")
                            + m_db.QuoteName(kNumber) + QStringLiteral("=?"),
                        &rs, false, {db::Param::textValue(id)}, db::Recordset::BinaryValues::LeaveUnread)
        || rs.eof()) {
        m_db.RollbackTrans();
        return Submitted::Failed;
    }
    try {
        db::Field field = rs.field(kPhoto);
        appendPhoto(field, bytes);
        rs.update();
    } catch (const db::Error&) {
        m_db.RollbackTrans();
        return Submitted::Failed;
    }
    if (!m_db.CommitTrans(false))
        return Submitted::Unknown;
    return Submitted::Ok;
}

bool Applicant::printTicket(const QString& id)
{
    auto q = [this](const QString& table, const QString& column) {
        return m_db.QuoteName(table) + QLatin1Char('.') + m_db.QuoteName(column);
    };
    const QString student = kTable;
    const QString room = QStringLiteral("考场");
    const QString sql = QStringLiteral("select ") + q(student, QStringLiteral("姓名")) + QStringLiteral(", ")
        + q(student, kNumber) + QStringLiteral(", ") + q(student, QStringLiteral("性别")) + QStringLiteral(", ")
        + q(student, QStringLiteral("民族")) + QStringLiteral(", ") + q(student, QStringLiteral("试卷语言"))
        + QStringLiteral(", ") + q(student, QStringLiteral("应聘岗位")) + QStringLiteral(", ")
        + q(student, QStringLiteral("座位号")) + QStringLiteral(", ") + q(room, QStringLiteral("考场号"))
        + QStringLiteral(", ") + q(room, QStringLiteral("地点")) + QStringLiteral(" as ")
        + m_db.QuoteName(QStringLiteral("考试地点")) + QStringLiteral(" from ") + m_db.QuoteName(student)
        + QStringLiteral(" inner join ") + m_db.QuoteName(room) + QStringLiteral(" on ")
        + q(student, QStringLiteral("考场编号")) + QStringLiteral(" = ") + q(room, QStringLiteral("编号"))
        + QStringLiteral(" where ") + q(student, kNumber) + QStringLiteral(" = ?");
    db::Recordset rs;
    if (!m_db.Query(sql, &rs, false, {db::Param::textValue(id)}) || rs.eof())
        return false;
    m_record.NewRecords(m_db, kTable, {m_db.QuoteName(kNumber) + QStringLiteral("=?"), {db::Param::textValue(id)}});
    m_record.AddRecord(QStringLiteral("打印"), QStringLiteral("True"));
    return m_record.QueryUpdate();
}

} // namespace load
