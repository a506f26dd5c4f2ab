#include "data/vbsql.h"

#include "platform/messagebox.h"

#include <limits>
#include <stdexcept>

VBSQL& VBSQL::instance()
{
    static VBSQL builder;
    return builder;
}

void VBSQL::NewRecords(VBDbOper& pVBDbOper, const QString& pTableName, const BoundCondition& pCondition,
                       const BoundCondition& pDebarMeCondition)
{
    mLastIndex = -1;
    mField.clear();
    mValue.clear();
    mTableName = pTableName;
    mVBDbOper = &pVBDbOper;
    mDebarMeCondition = pDebarMeCondition;
    mCondition = pCondition;
}

void VBSQL::AddRecord(const QString& pField, const QString& pValue)
{
    if (mLastIndex == std::numeric_limits<qint16>::max())
        throw std::overflow_error("Overflow: a record holds at most 32768 column/value pairs.");
    mField.append(pField);
    mValue.append(pValue);
    ++mLastIndex;
}

bool VBSQL::QueryInsert()
{
    if (!mVBDbOper)
        return false;
    return mVBDbOper->EditInsert(mTableName, mField, mValue, nullptr, true);
}

bool VBSQL::QueryUpdate()
{
    if (!mVBDbOper)
        return false;
    return mVBDbOper->EditUpdate(mTableName, mField, mValue, mCondition, nullptr, true);
}

bool VBSQL::EqualRecord(const QStringList& CantnEqualFeilds)
{
    if (!mVBDbOper)
        return false;
    return mVBDbOper->EqualRecord(mTableName, mField, mValue, CantnEqualFeilds, mDebarMeCondition, nullptr, true);
}

bool VBSQL::QueryDelete(VBDbOper& pVBDbOper, const QString& pTableName, const BoundCondition& pWhere, bool Prompt)
{
    const bool all = pWhere.isBlank();
    if (Prompt) {
        const QString question = QStringLiteral("确定要删除") + (all ? QStringLiteral("所有") : QStringLiteral("选择"))
            + QStringLiteral("的记录吗？");
        if (platform::showMessage(question, QStringLiteral("选择"), platform::MessageIcon::Question,
                                  platform::MessageButtons::YesNo)
            != platform::MessageAnswer::Yes)
            return false;
    }
    // The table name is written as the connected engine reads it, so the
    // connection is opened first; Query would otherwise open it itself.
    if (pVBDbOper.Connection().state() != 1 && !pVBDbOper.OpenDataBase(QString(), Prompt))
        return false;
    QString s = QStringLiteral("delete from ") + pVBDbOper.QuoteName(pTableName);
    if (!all)
        s += QStringLiteral(" where ") + pWhere.text;
    return pVBDbOper.Query(s, nullptr, Prompt, all ? db::Params{} : pWhere.params);
}
