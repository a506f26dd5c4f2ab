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

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace platform {
class Control;
class CBList;
class FlexGrid;
class DataGrid;
} // namespace platform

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
    // Query, with the choice whether binary values are read: a caller that
    // shows or stores them by other statements leaves them unread.
    bool QueryRows(const QString& s, db::Recordset* myRs, bool Prompt, const db::Params& Params,
                   db::Recordset::BinaryValues binaryValues);
    // The rows the last command that Query ran changed, as ADO's
    // RecordsAffected tells it: -1 when the driver did not tell, or when the
    // last statement was a query or failed.
    qint64 RecordsAffected() const { return m_recordsAffected; }
    // The description of the last failed open or query (a password in it
    // blanked), for callers that report it themselves; empty after none.
    const QString& LastError() const { return m_lastError; }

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
    // The three operations above learn a table's columns once per connection
    // and keep them, by table name, until the connection opens again, a
    // statement that may change a schema runs on it, or this is called (after
    // the tables were changed some other way).
    void ForgetSchemas();

    // ---- Binary field storage ----
    // Pictures travel through the temporary file "\Model\Temp\Temp.bmp" below
    // the application folder, numbered by VBFile::NotRepeatFilePath when taken.
    // A temporary file one of these methods makes itself is created with mode
    // 0600 and removed as soon as the picture is stored or shown; a file the
    // caller names is the caller's and stays. Paths are system-form texts.

    // Stores the picture of myImageBox (when myFileName is empty; myFileName
    // then names the temporary file used, already removed on return) or the
    // file myFileName in the column FieldName of the first row SQL selects,
    // and writes the row back. True also for an empty box, the column then
    // left alone; false when SQL selects no row.
    bool SaveImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                   platform::ImageBox* myImageBox = nullptr, bool Prompt = false,
                   const db::Params& Params = {});
    // Shows the picture of column FieldName of the current row in myImageBox
    // (cleared first, so it is empty after any failure), through the file
    // myFileName, or a temporary file when myFileName is blank; on return it
    // names the file used. A temporary file is removed once shown; without a
    // box it is the call's result and stays. False for a null column; true
    // with no file written and the box empty for a zero-length value.
    bool OpenImage(const QString& SQL, const QString& FieldName, QString& myFileName,
                   platform::ImageBox* myImageBox = nullptr, bool Prompt = false,
                   const db::Params& Params = {});
    // The file's bytes into the field, 2048 bytes a chunk, the remainder first;
    // an empty file leaves the field as it is. The caller writes the row back.
    bool SaveFile(db::Field& blobColumn, const QString& pathName, bool Prompt = false);
    // The field's bytes, read as one chunk, into the file fileName (made with
    // mode 0600 when missing, cut to the field's size when longer). False,
    // with no file written and no message, for a null or empty field.
    bool OpenFile(const db::Field& blobColumn, QString fileName, bool Prompt = false);

    // Test seam: told the size of every chunk SaveFile appends, in order.
    // Returns the observer it replaces; an empty one stops the telling.
    using ChunkObserver = std::function<void(qint64 size)>;
    static ChunkObserver SetChunkObserver(ChunkObserver observer);

    // Shows the "错误信息" box for a failure description.
    static void ShowError(const QString& description);

    // ---- The general toolkit: look-ups, list fillers, grids, maintenance ----
    // Table and column names come from the calling code and are quoted for the
    // connected engine; values and conditions are always bound. Failures are
    // reported by result, after one "错误信息" box when Prompt is true, except
    // where a method says otherwise.

    // The value of column FieldMD in the first row whose key column FieldY
    // equals ValuesY, as text. ValuesY is bound as a text, a number or a date
    // by the key column's type; a key of any other type gives the empty text
    // without a look-up. The empty text also when no row matches, for a null
    // value and on any failure.
    QString PurposeValues(const QString& TableName, const QString& FieldY, const QString& ValuesY,
                          const QString& FieldMD, bool Prompt = false);
    // The same for the first row satisfying whereStr (every row when blank).
    QString PurposeValues2(const QString& TableName, const BoundCondition& whereStr, const QString& FieldMD,
                           bool Prompt = false);

    // List fillers. Each optionally empties the list (Clear), puts a non-empty
    // lead text myText first and leaves the equal entry of the data out, and
    // ends by showing myText as the list's text. Entries added before a
    // failure stay. The AB members fill the second list kind.
    // myArr is an array when it holds a QVariantList or a QStringList.
    void ComboAddArr(platform::Control& myCombo, const QVariant& myArr = {}, bool Clear = true,
                     const QString& myText = {}, bool Prompt = false);
    void ABComboAddArr(platform::CBList& myCombo, const QVariant& myArr = {}, bool Clear = true,
                       const QString& myText = {}, bool Prompt = false);
    // The distinct values of column Filed of the rows satisfying whereStr.
    void ComboAddValues(platform::Control& myCombo, const QString& TableName, const QString& Filed,
                        const BoundCondition& whereStr = {}, bool Clear = true, const QString& myText = {},
                        bool Prompt = false);
    void ABComboAddValues(platform::CBList& myCombo, const QString& TableName, const QString& Filed,
                          const BoundCondition& whereStr = {}, bool Clear = true, const QString& myText = {},
                          bool Prompt = false);
    // The column names of TableName, in column order.
    void ComboAddFields(platform::Control& myCombo, const QString& TableName, bool Clear = true,
                        const QString& myText = {}, bool Prompt = false);
    void ABComboAddFields(platform::CBList& myCombo, const QString& TableName, bool Clear = true,
                          const QString& myText = {}, bool Prompt = false);
    // The distinct pairs of Filed and RetrunFiled (when given) of the rows
    // satisfying whereStr ("无" meaning none): Filed into myCombo (when given
    // and AddCombo), RetrunFiled into the result, entry by entry. Empty when
    // RetrunFiled is empty or the query failed. The one method that throws:
    // a failure after the query (a null RetrunFiled value) reaches the caller
    // as db::Error.
    QStringList ComboAddValues2(platform::Control* myCombo, const QString& TableName, const QString& Filed,
                                const BoundCondition& whereStr = {}, bool Clear = true,
                                const QString& RetrunFiled = {}, bool AddCombo = true);

    // Grid fillers: run SQL (its values bound from Params) into *myRs (a
    // recordset of their own when none is given) and show it. A failed query
    // leaves the grid untouched; Query reports it when Prompt is true.
    void MSHFlexGridShow(platform::FlexGrid& myMSHFlexGrid, const QString& SQL, db::Recordset* myRs = nullptr,
                         bool Prompt = false, const db::Params& Params = {});
    void DataGridShow(platform::DataGrid& myDataGrid, const QString& SQL, db::Recordset* myRs = nullptr,
                      bool Prompt = false, const db::Params& Params = {});

    // Maintenance.
    // Compacts the database file str_Database (a Windows-form path) through
    // the temporary file beside it that has ".~" in place of the dot before
    // the extension (exam.mdb: exam.~mdb; exam: exam.~). True when
    // done, and when the path has no folder or more than one dot in its file
    // name (nothing is done then). Its box is titled "错误提示", with the
    // information icon. The connection of the run is never used.
    bool CompactAccessDatabase(QString str_Database, QString str_Password = {}, bool Prompt = false);
    // The user tables and views of the connection as it stands (it is not
    // opened), in schema order; empty when none, and on failure.
    QStringList GetTablesName(bool TABLE = true, bool view = true, bool Prompt = false);
    // Whether the database can be reached and holds every table or view named
    // (exact comparison). Shows nothing.
    bool RightBase(const QStringList& IncludeTableNames = {});
    // Gives a column a new name: adds NewFieldName of type NewFieldType,
    // copies every value over, drops OldFieldName. Stops at the first
    // statement that fails, so the old column is never dropped before its
    // values are copied; true when all three ran. Shows nothing.
    bool RENAME_COLUMN(const QString& TableName, const QString& OldFieldName, const QString& NewFieldName,
                       const QString& NewFieldType);

private:
    struct DataTypeRow { qint16 code = 0; QString word; qint32 number = 0; };
    struct OperationRow { QString word; QString text; };
    void InitDataTypes();
    void InitOperationSymbols();

    // The schema recordset of TableName: the caller's *rs when it holds one,
    // else the kept one (read now when there is none), then also stored in
    // *rs. nullptr when it cannot be had. A kept recordset is shared with the
    // caller's copy: one the caller closed is read again next time.
    const db::Recordset* SchemaOf(const QString& TableName, std::optional<db::Recordset>* rs);

    // Opens the rows of SQL as Query does, without a message; throws with
    // the failure's description.
    db::Recordset OpenRows(const QString& SQL, const db::Params& Params,
                           db::Recordset::BinaryValues binaryValues);

    db::Connection m_connection;
    // Schema recordsets by table name, valid for the connection's schema
    // generation m_schemasGeneration.
    QHash<QString, db::Recordset> m_schemas;
    quint64 m_schemasGeneration = 0;
    bool m_state = false;
    // The description of the last failed open or query, for the callers that
    // report it themselves.
    QString m_lastError;
    qint64 m_recordsAffected = -1;
    QString m_lastConnectionString;
    std::array<DataTypeRow, 30> m_dataTypes{};
    std::array<DataTypeRow, 10> m_moTypes{};
    std::array<OperationRow, 10> m_operationSymbols{};
};
