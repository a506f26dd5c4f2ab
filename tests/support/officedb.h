#pragma once
// The personnel office's commands run as the office runs them: the real
// quenmoor-admin on a fresh database of each engine, with the sample
// dictionary, parameters and rooms, and three applicants in the three states.

#include "support/dbfixture.h"
#include "support/programs.h"

#include <QStringList>

#include <ostream>
#include <tuple>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace officetest {

using testsupport::Engine;

// The three applicants every case starts with.
inline const QString kNotReviewed = QStringLiteral("110101199001010011");
inline const QString kAccepted = QStringLiteral("110101199002020022");   // room 编号 2, seat 3
inline const QString kRejected = QStringLiteral("110101199003030033");   // reason 材料不全

class OfficeFixture {
public:
    explicit OfficeFixture(Engine engine) : database(engine) {}

    // False when the engine cannot be reached (the test then skips).
    bool setUp()
    {
        if (!database.available())
            return false;
        database.loadSchema(true);
        database.exec(QStringLiteral(
            "INSERT INTO \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\", \"应聘岗位\", \"审核\", \"通过\", \"理由\", "
            "\"考场编号\", \"座位号\") VALUES "
            "('%1', 'pw1', '赵一', '文秘岗', FALSE, FALSE, NULL, NULL, NULL), "
            "('%2', 'pw2', '钱二', '综合管理岗', TRUE, TRUE, NULL, 2, 3), "
            "('%3', 'pw3', '孙三', '文秘岗', TRUE, FALSE, '材料不全', NULL, NULL)")
                          .arg(kNotReviewed, kAccepted, kRejected));
        return true;
    }

    // quenmoor-admin with the database's connection string after the words.
    testsupport::ProgramRun admin(QStringList args, const QByteArray& input = {}) const
    {
        args << QStringLiteral("--odbc") << database.connectionString();
        return testsupport::runProgram(testsupport::adminProgram(), args, input);
    }

    // The rows of a query, each as its values joined by '|': null as ∅,
    // flags as the client reads them (True, False).
    QStringList rows(const QString& sql) const
    {
        db::Connection c;
        c.setConnectionString(database.connectionString());
        c.open();
        db::Recordset rs;
        rs.open(c, sql);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const db::Field f = rs.field(i);
                const QVariant v = f.value();
                if (f.isNull())
                    values << QStringLiteral("∅");
                else if (v.typeId() == QMetaType::Bool)
                    values << (v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
                else
                    values << v.toString();
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // Every applicant's review and seat columns, by ID number.
    QStringList reviewAndSeats() const
    {
        return rows(QStringLiteral("SELECT \"身份证号码\", \"审核\", \"通过\", \"理由\", \"考场编号\", \"座位号\" FROM \"考生\" "
                                   "ORDER BY \"身份证号码\""));
    }

    testsupport::TestDatabase database;
};

inline std::string engineName(Engine e) { return e == Engine::SQLite ? "SQLite" : "PostgreSQL"; }

} // namespace officetest
