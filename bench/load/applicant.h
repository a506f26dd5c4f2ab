#pragma once
// One simulated applicant: his own connection, his own VBDbOper and VBSQL,
// and the statements the client sends for him, step by step, as the login
// window, the application window, submission and ticket printing send them.
//
// Error model: nothing throws; every step reports by its result.

#include "data/vbdboper.h"
#include "data/vbsql.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace load {

class Applicant {
public:
    explicit Applicant(QString connectionString);
    Applicant(const Applicant&) = delete;
    Applicant& operator=(const Applicant&) = delete;

    bool connect();
    VBDbOper& db() { return m_db; }

    enum class Found { Row, NoRow, Failed };
    // The login window's look-up when the number field is left (登录密码).
    Found lookUp(const QString& id);
    // The look-up at login (登录密码, 姓名); *password gets the stored value.
    Found logIn(const QString& id, QString* password = nullptr);
    // Registration: the record builder's insert of the number and the hash.
    bool registerAccount(const QString& id, const QString& passwordHash);
    // The application window's load step: the ten dictionary look-ups, the
    // applicant's row, the photo.
    bool loadWindow(const QString& id);
    // Submission of the whole form (the values of formColumns()) and the
    // photo: duplicate test, update of the 65 form columns and the four
    // review columns, photo stored through the row's recordset, all in one
    // transaction. afterUpdate, when set, runs between the update and the
    // photo (fault tests stop the process there).
    // Unknown: the commit got no answer (the link was lost), so the server
    // may have kept the submission whole or not at all.
    enum class Submitted { Ok, Duplicate, Failed, Unknown };
    Submitted submit(const QString& id, const QStringList& values, const QByteArray& photo,
                     void (*afterUpdate)() = nullptr);
    // Ticket printing: the join with the room, then 打印 set to True. False
    // when the join cannot run or finds no room.
    bool printTicket(const QString& id);

private:
    VBDbOper m_db;
    VBSQL m_record;
    QString m_connectionString;
};

} // namespace load
