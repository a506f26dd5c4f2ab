// How Query tells a command from a query, set against what a case-blind
// search of each word and a case-blind comparison tell.
#include "data/commandtext_p.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

const char* const kWords[] = {"insert", "update", "delete", "into", "alter", "backup", "kill", "restore", "drop", "create"};

bool searchedEachWord(QStringView firstTen)
{
    const QStringView ten = firstTen.left(10);
    for (const char* w : kWords) {
        if (ten.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Texts around each word: at every place in the first ten characters and
// beyond them, in capitals, with letters that fold to the word's own (the
// Kelvin sign to 'k', the long s to 's') and with ones that do not.
QStringList texts()
{
    QStringList out = {QString(), QStringLiteral("select 1"), QStringLiteral("SELECT * FROM 考生"),
                       QStringLiteral("exec something"), QStringLiteral("updat"), QStringLiteral("考生"),
                       QStringLiteral("with x as (select 1) select * from x")};
    const QString fillers[] = {QString(), QStringLiteral(" "), QStringLiteral("a "), QStringLiteral("考生 "),
                               QStringLiteral("xyz12"), QStringLiteral("0123456")};
    for (const char* w : kWords) {
        const QString word = QString::fromLatin1(w);
        const QString variants[] = {
            word,
            word.toUpper(),
            QString(word).replace(QLatin1Char('k'), QChar(0x212A)),  // Kelvin sign
            QString(word).replace(QLatin1Char('s'), QChar(0x017F)),  // long s
            QString(word).replace(QLatin1Char('e'), QChar(0x00E9)),  // é: not an e
            word.left(word.size() - 1),
        };
        for (const QString& filler : fillers) {
            for (const QString& v : variants)
                out << filler + v + QStringLiteral(" t") << filler + v;
        }
    }
    return out;
}

TEST(CommandText, IsCommandAsEachWordSearchedCaseBlind)
{
    for (const QString& t : texts()) {
        for (qsizetype cut = 0; cut <= qMin<qsizetype>(t.size(), 12); ++cut) {
            const QStringView v = QStringView(t).left(cut);
            EXPECT_EQ(commandtext::isCommand(v), searchedEachWord(v)) << qPrintable(v.toString());
        }
    }
}

TEST(CommandText, WordsOnlyCountWithinTheFirstTenCharacters)
{
    EXPECT_TRUE(commandtext::isCommand(u"0123insert"));
    EXPECT_FALSE(commandtext::isCommand(u"01234insert"));
    EXPECT_TRUE(commandtext::isCommand(u"ba\u212Aup \u212Aill"));
    EXPECT_FALSE(commandtext::isCommand(u"sel inser"));
}

TEST(CommandText, StartsWithSelectAsACaseBlindComparison)
{
    const QString cases[] = {
        QString(), QStringLiteral("s"), QStringLiteral("selec"), QStringLiteral("select"), QStringLiteral("SELECT *"),
        QStringLiteral("SeLeCt 1"), QStringLiteral("selectx"), QStringLiteral("\u017Felect 1"), QStringLiteral("s\u00E9lect"),
        QStringLiteral("sel\u00E9ct"), QStringLiteral("update"), QStringLiteral("考生"), QStringLiteral(" select"),
        QStringLiteral("selekt"), QStringLiteral("SELECT\u017F"),
    };
    for (const QString& c : cases)
        EXPECT_EQ(commandtext::startsWithSelect(c), QStringView(c).startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            << qPrintable(c);
    EXPECT_TRUE(commandtext::startsWithSelect(u"\u017Felect 1")); // the long s folds to 's'
}

} // namespace
