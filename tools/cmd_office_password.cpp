// password reset: a new password for an applicant who forgot his, kept as
// the login window keeps every password, as its Argon2id hash.
#include "tools/office.h"
#include "tools/office_commands.h"

#include "platform/transaction.h"
#include "util/passwords.h"

namespace tools {

int runPassword(const QStringList& args)
{
    const QString command = QStringLiteral("password");
    const QString usage = QStringLiteral("password reset ID --odbc CONN   (the new password on standard input)");
    for (const QString& a : args) {
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")))
            return office::fail(command, QStringLiteral("the password is read from standard input, never from the command line"),
                                office::kUsage);
    }
    QCommandLineParser parser;
    if (!office::parse(parser, command, usage, args))
        return office::kUsage;
    const QStringList words = parser.positionalArguments();
    if (words.size() != 2 || words.first() != QLatin1String("reset"))
        return office::fail(command, QStringLiteral("say reset and the ID number\nusage: quenmoor-admin ") + usage, office::kUsage);
    const QString typed = words.at(1);

    office::Database db;
    if (!db.open(parser, command))
        return db.failure();
    return office::runGuarded(command, [&] {
        // Nobody types a password for a number that has no account.
        const std::optional<QString> stored = db.storedNumber(typed);
        if (!stored)
            return office::fail(command, QStringLiteral("no applicant has the ID number %1; nothing was changed").arg(typed));
        const QString& id = *stored;
        const std::optional<QString> password = office::readSecretLine(QStringLiteral("New password: "));
        if (!password)
            return office::fail(command, QStringLiteral("expected the new password as one line on standard input; nothing was changed"));
        // The login window refuses an empty password before it looks at the row.
        if (password->isEmpty())
            return office::fail(command, QStringLiteral("an empty password could never be used to log in; nothing was changed"));
        const QString hash = passwords::hash(*password);
        if (hash.isEmpty())
            return office::fail(command, QStringLiteral("the password could not be hashed (out of memory); nothing was changed"));
        db::Transaction t(db.connection());
        // The number may have left its row while the password was typed.
        if (db.exec(QStringLiteral("UPDATE {考生} SET {登录密码} = ? WHERE {身份证号码} = ?"),
                    {office::textValue(hash), office::textValue(id)})
            == 0)
            return office::fail(command,
                                QStringLiteral("no applicant has the ID number %1 any more (it was changed meanwhile); "
                                               "nothing was changed")
                                    .arg(id));
        t.commit();
        office::say(QStringLiteral("the password of %1 is reset").arg(id));
        return office::kDone;
    });
}

} // namespace tools
