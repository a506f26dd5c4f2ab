#include "app/applicantform.h"

#include "data/fieldtext.h"
#include "data/vbdboper.h"
#include "data/vbsql.h"
#include "platform/messagebox.h"

namespace applicantform {

const QString kPromptNoDatabase = QStringLiteral("提示:无法连接数据库,请稍后重试！");

namespace {

const QString kTable = QStringLiteral("考生");
const QString kDictionary = QStringLiteral("词典");
const QString kNumber = QStringLiteral("身份证号码");
const QString kPhoto = QStringLiteral("照片");
const QString kPhaseRegistration = QStringLiteral("报名");
const QString kPhasePrinting = QStringLiteral("打印准考证");

QString statusText(const QString& phase, const QString& a, const QString& p, const QString& reason)
{
    const bool open = phase == kPhaseRegistration || phase == kPhasePrinting;
    if (a == u"false")
        return open ? QStringLiteral("未审核,请耐心等待！") : QStringLiteral("未审核！");
    if (p == u"false")
        return QStringLiteral("审核未通过,理由:") + reason;
    if (phase == kPhaseRegistration)
        return QStringLiteral("审核通过,请等待打印准考证！");
    if (phase == kPhasePrinting)
        return QStringLiteral("审核通过,请打印准考证！");
    return QStringLiteral("审核通过！");
}

// Appends the dictionary entries of the drop-down's Tag; false when the
// look-up could not run.
bool fillDropDown(VBDbOper& db, platform::Control& list)
{
    const QString sql = QStringLiteral("select ") + db.QuoteName(QStringLiteral("值")) + QStringLiteral(" from ")
        + db.QuoteName(kDictionary) + QStringLiteral(" where ") + db.QuoteName(QStringLiteral("字段"))
        + QStringLiteral("=? order by ") + db.QuoteName(QStringLiteral("编号"));
    db::Recordset rs;
    if (!db.Query(sql, &rs, false, {db::Param::textValue(list.tag())}))
        return false;
    try {
        for (; !rs.eof(); rs.moveNext()) {
            // A null value has no text to show: it gives no entry.
            if (rs.field(0).isNull())
                continue;
            list.addItem(fieldtext::FieldToText(rs, rs.field(0).name()));
        }
    } catch (const db::Error&) {
        return false;
    }
    return true;
}

// Whether a row other than the applicant's own holds the typed number as the
// login and the table's unique index read numbers: whatever the case of its
// letter and the blanks after it. The exact test of EqualRecord misses
// "…432x" for another applicant's "…432X" on SQLite and PostgreSQL, and the
// update would then fail on the index with no word of why. A look-up that
// cannot run counts as no such row, as a failed EqualRecord does.
bool numberHeldElsewhere(VBDbOper& db, const QString& typed, const QString& selectID)
{
    const QString number = db.QuoteName(kNumber);
    const QString sql = QStringLiteral("select 1 from ") + db.QuoteName(kTable) + QStringLiteral(" where ")
        + db::sameTextCondition(db.Connection().engine(), number) + QStringLiteral(" and ") + number
        + QStringLiteral("<>?");
    try {
        return db.Connection().hasRows(sql, {db::Param::textValue(typed), db::Param::textValue(selectID)});
    } catch (const db::Error&) {
        return false;
    }
}

QString rowQuery(VBDbOper& db, const QString& columns)
{
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + db.QuoteName(kTable)
        + QStringLiteral(" where ") + db.QuoteName(kNumber) + QStringLiteral("=?");
}

} // namespace

ReviewView reviewView(const QString& phase, const QString& reviewed, const QString& accepted, const QString& reason)
{
    const QString a = reviewed.toLower();
    const QString p = accepted.toLower();
    ReviewView view;
    view.submitEnabled = phase == kPhaseRegistration;
    // Printing looks at the accepted flag alone.
    view.printEnabled = phase == kPhasePrinting && p == u"true";
    view.status = QStringLiteral("提示:") + statusText(phase, a, p, reason);
    return view;
}

Loaded load(VBDbOper& db, VBSQL& record, const QString& selectID, platform::ControlGroup& texts,
            platform::ControlGroup& lists, platform::ImageBox& photo, const QString& phase)
{
    Loaded loaded;
    for (platform::Control* list : lists.members()) {
        if (!fillDropDown(db, *list))
            loaded.dictionaryRead = false;
    }

    // The photo is shown by its own query below; read here as well, its
    // bytes would be fetched and decoded twice.
    db::Recordset row;
    loaded.rowRead = db.QueryRows(rowQuery(db, QStringLiteral("*")), &row, false, {db::Param::textValue(selectID)},
                                  db::Recordset::BinaryValues::LeaveUnread);
    if (loaded.rowRead) {
        record.SetControlsValue(row, {&texts});
        record.SetControlsValue(row, {&lists});
    }

    loaded.view = reviewView(phase, fieldtext::FieldToText(row, QStringLiteral("审核")),
                             fieldtext::FieldToText(row, QStringLiteral("通过")),
                             fieldtext::FieldToText(row, QStringLiteral("理由")));
    if (!loaded.rowRead || !loaded.dictionaryRead) {
        loaded.view.status = kPromptNoDatabase;
        // Whatever the form shows now is not what is stored: submitting it
        // would blank the stored application.
        loaded.view.submitEnabled = false;
    }

    QString file;
    db.OpenImage(rowQuery(db, db.QuoteName(kPhoto)), kPhoto, file, &photo, false, {db::Param::textValue(selectID)});
    return loaded;
}

Saved save(VBDbOper& db, VBSQL& record, QString& selectID, platform::ControlGroup& texts,
           platform::ControlGroup& lists, platform::ImageBox& photo)
{
    const QString byNumber = db.QuoteName(kNumber);
    record.NewRecords(db, kTable, {byNumber + QStringLiteral("=?"), {db::Param::textValue(selectID)}},
                      {byNumber + QStringLiteral("<>?"), {db::Param::textValue(selectID)}});
    record.AddRecord_Controls({&texts});
    record.AddRecord_Controls({&lists});
    record.AddRecord(QStringLiteral("审核"), QStringLiteral("False"));
    record.AddRecord(QStringLiteral("通过"), QStringLiteral("False"));
    record.AddRecord(QStringLiteral("理由"), QString());
    record.AddRecord(QStringLiteral("打印"), QStringLiteral("False"));

    // A changed number must stay one the login window takes (15 or 18
    // characters; it finds a row whatever blanks follow): moved to another,
    // the application would be out of its applicant's reach.
    const qsizetype typedAt = record.Fields().indexOf(kNumber);
    const bool numberChanged = typedAt >= 0 && record.Values().at(typedAt) != selectID;
    if (numberChanged) {
        QString typed = record.Values().at(typedAt);
        while (typed.endsWith(QLatin1Char(' ')))
            typed.chop(1);
        if (typed.size() != 15 && typed.size() != 18) {
            platform::showMessage(QStringLiteral("身份证号码应为15位或18位,请检查！"), QStringLiteral("提示"),
                                  platform::MessageIcon::Information, platform::MessageButtons::Ok);
            return Saved::NumberRefused;
        }
    }
    if (record.EqualRecord({kNumber}) || (numberChanged && numberHeldElsewhere(db, record.Values().at(typedAt), selectID))) {
        platform::showMessage(QStringLiteral("身份证号码重复,请检查！"), QStringLiteral("提示"),
                              platform::MessageIcon::Information, platform::MessageButtons::Ok);
        return Saved::Duplicate;
    }
    // An update that finds no row (another window of the account gave it
    // another number meanwhile) stored nothing.
    if (!record.QueryUpdate() || db.RecordsAffected() == 0)
        return Saved::Failed;

    // The update wrote the typed number into the row: from now on the row is
    // found by it.
    if (typedAt >= 0)
        selectID = record.Values().at(typedAt);

    QString file;
    const bool photoStored = db.SaveImage(rowQuery(db, byNumber + QLatin1Char(',') + db.QuoteName(kPhoto)), kPhoto,
                                          file, &photo, false, {db::Param::textValue(selectID)});
    return photoStored ? Saved::Submitted : Saved::PhotoNotStored;
}

QStringList values(const platform::ControlGroup& texts, const platform::ControlGroup& lists)
{
    QStringList out;
    for (const platform::ControlGroup* group : {&texts, &lists}) {
        for (const platform::Control* c : group->members())
            out << c->text();
    }
    return out;
}

} // namespace applicantform
