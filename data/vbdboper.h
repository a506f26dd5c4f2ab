#pragma once
// VBDbOper: the system's data access object. One instance per process owns the
// one connection of the run; every statement of the system runs through
// Query or QueryR, which first reopen a connection that is not open.
//
// Error model: nothing here throws. Failures come back as a false flag or no
// recordset; when Prompt is true the failure's description is shown first in
// one "错误信息" box.

#include "platform/db.h"
#include "platform/imagebox.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

// A condition text with '?' placeholders and the values bound to them.
// A blank text (empty or spaces only) means no condition.
struct BoundCondition {
    QString text;
    db::Params params;

    // Only spaces count as blank: a condition of tabs or line ends is a text
    // the database must judge, not "no condition".
    bool isBlank() const { return text.count(QLatin1Char(' ')) == text.size(); }
};

class VBDbOper {
public:
    VBDbOper();
    ~VBDbOper();
    VBDbOper(const VBDbOper&) = delete;
    VBDbOper& operator=(const VBDbOper&) = delete;

    // The shared instance of the process, made on first use.
    static VBDbOper& instance();

    db::Connection& Connection() { return m_connection; }
    bool State() const { return m_state; }
    QString LastConnectionString() const { return m_lastConnectionString; }

    bool OpenDataBase(const QString& ConnectionString = {}, bool Prompt = true, bool LinkAgain = false);
    bool OpenDataBaseAccess(const QString& DataBasePath = {}, const QString& DataBasePassword = {}, bool Prompt = false);
    bool OpenDataBaseFoxpro(const QString& DataBasePath = {}, bool Prompt = false);
    bool OpenDataBaseOracle(const QString& DataSource = {}, const QString& UserID = {},
                            const QString& password = {}, bool Prompt = false);
    bool OpenDataBaseSqlServer(const QString& DataSource = {}, const QString& UserID = {},
                               const QString& password = {}, const QString& InitialCatalog = {},
                               bool Prompt = false);
    void CloseDataBase();

    // s is a statement or the bare name of a table or view. On the
    // row-returning path *myRs (when given) receives a new recordset.
    bool Query(const QString& s, db::Recordset* myRs = nullptr, bool Prompt = false,
               const db::Params& Params = {});
    std::optional<db::Recordset> QueryR(const QString& s, bool Prompt = false,
                                        const db::Params& Params = {});

    // ---- Transactions ----
    // The statements between BeginTrans and CommitTrans are kept all or none.
    // BeginTrans opens the connection when it is not open. A link lost in
    // between makes the following statements and CommitTrans fail (nothing
    // is sent again on a new link); RollbackTrans ends the transaction,
    // keeping nothing of it, and never fails.
    bool BeginTrans(bool Prompt = false);
    bool CommitTrans(bool Prompt = false);
    void RollbackTrans();

    // A table or column name quoted for the connected engine.
    QString QuoteName(const QString& name) const;

    // ---- Field type model ----
    QVariant ReturnDataType(qint32 TypeID, qint16 ReturnType = 2) const;
    QVariant ReturnMoType(qint32 TypeID, qint16 ReturnType = 2) const;
    QString ReturnOperationSymbol(const QString& Str) const;

    // ---- Statement generation ----
    bool EditInsert(const QString& TableName, const QStringList& Field, const QStringList& value,
                    std::optional<db::Recordset>* rs = nullptr, bool Prompt = false);
    bool EditUpdate(const QString& TableName, const QStringList& Field, const QStringList& value,
                    const BoundCondition& debarMeCondition,
                    std::optional<db::Recordset>* rs = nullptr, bool Prompt = false);
    bool EqualRecord(const QString& TableName, const QStringList& Field, const QStringList& value,
                     const QStringList& CantnEqualFeilds, const BoundCondition& debarMeCondition = {},
                     std::optional<db::Recordset>* rs = nullptr, bool Prompt = false);

    // ---- Binary field storage ----
    // Stores the picture of myImageBox (when myFileName is empty; myFileName
    // then names the temporary file used) or the file myFileName in the column
    // FieldName of the first row SQL selects. True also for an empty box, the
    // column then left alone.
    bool SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                   platform::ImageBox* myImageBox = nullptr, bool Prompt = false,
                   const db::Params& Params = {});
    // Shows the picture of column FieldName of the current row in myImageBox,
    // through the file myFileName (a temporary file when it is blank; on return
    // it names the file used).
    bool OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                   platform::ImageBox* myImageBox = nullptr, bool Prompt = false,
                   const db::Params& Params = {});
    // The file's bytes into the field, 2048 bytes a chunk, the remainder first.
    // The caller writes the row back.
    bool SaveFile(db::Field& blobColumn, const QString& pathName, bool Prompt = false);
    // The field's bytes into the file fileName; false for a null or empty field.
    bool OpenFile(const db::Field& blobColumn, QString fileName, bool Prompt = false);

    // Shows the "错误信息" box for a failure description.
    static void ShowError(const QString& description);

private:
    struct DataTypeRow { qint16 code = 0; QString word; qint32 number = 0; };
    struct OperationRow { QString word; QString text; };
    void InitDataTypes();
    void InitOperationSymbols();

    db::Connection m_connection;
    bool m_state = false;
    QString m_lastConnectionString;
    std::array<DataTypeRow, 30> m_dataTypes{};
    std::array<DataTypeRow, 10> m_moTypes{};
    std::array<OperationRow, 10> m_operationSymbols{};
};
