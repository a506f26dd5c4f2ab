// Transactions of VBDbOper, over the connection's own.
#include "data/vbdboper.h"

bool VBDbOper::BeginTrans(bool Prompt)
{
    if (!OpenDataBase(QString(), Prompt, false))
        return false;
    try {
        m_connection.beginTransaction();
        return true;
    } catch (const db::Error& e) {
        if (Prompt)
            ShowError(e.description());
        return false;
    }
}

bool VBDbOper::CommitTrans(bool Prompt)
{
    try {
        m_connection.commit();
        return true;
    } catch (const db::Error& e) {
        if (Prompt)
            ShowError(e.description());
        return false;
    }
}

void VBDbOper::RollbackTrans() { m_connection.rollback(); }
