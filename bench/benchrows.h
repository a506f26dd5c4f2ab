#pragma once
// The rows the data layer benchmarks read (db_bench, dbmemory_bench): four
// short text columns, row i holding keyOf(i), nameOf(i), i and noteOf(i),
// and the order-free digest every variant checks what it read against.

#include "data/vbdboper.h"

#include <QString>

#include <cstdlib>

namespace benchrows {

inline QString keyOf(qint64 i) { return QStringLiteral("%1").arg(i, 18, 10, QLatin1Char('0')); }
inline QString nameOf(qint64 i) { return QStringLiteral("考生%1").arg(i); }
inline QString noteOf(qint64 i) { return QStringLiteral("备注 note %1").arg(i); }

// FNV-1a of one row's values, each value ended by a separator.
inline quint64 rowHash(const QString* cells, int n)
{
    quint64 h = 1469598103934665603ULL;
    for (int c = 0; c < n; ++c) {
        for (const QChar ch : cells[c]) {
            h ^= ch.unicode();
            h *= 1099511628211ULL;
        }
        h ^= 0x1f;
        h *= 1099511628211ULL;
    }
    return h;
}

// The digest of rows 0 .. rows-1 (the sum of their hashes: any order of the
// rows gives it), and their values' size in UTF-8.
inline quint64 expectedDigest(qint64 rows, qint64* utf8Bytes = nullptr)
{
    quint64 sum = 0;
    qint64 bytes = 0;
    for (qint64 i = 0; i < rows; ++i) {
        const QString cells[4] = {keyOf(i), nameOf(i), QString::number(i), noteOf(i)};
        sum += rowHash(cells, 4);
        if (utf8Bytes) {
            for (const QString& c : cells)
                bytes += c.toUtf8().size();
        }
    }
    if (utf8Bytes)
        *utf8Bytes = bytes;
    return sum;
}

// The digest of values read a row of four at a time.
inline quint64 digestOf(const QString* values, size_t count)
{
    quint64 sum = 0;
    for (size_t i = 0; i + 4 <= count; i += 4)
        sum += rowHash(values + i, 4);
    return sum;
}

// Makes table hold rows 0 .. rows-1 in one statement, unless it already
// holds that many.
inline void fillTable(VBDbOper& db, bool pg, const QString& table, qint64 rows)
{
    db::Recordset rs;
    if (db.Query(QStringLiteral("select count(*) from %1").arg(table), &rs) && !rs.eof()
        && rs.field(0).value().toLongLong() == rows)
        return;
    db::Connection& c = db.Connection();
    c.execute(QStringLiteral("drop table if exists %1").arg(table));
    c.execute(QStringLiteral("create table %1 (id varchar(20) primary key, name varchar(50), n integer, note varchar(200))")
                  .arg(table));
    const QString last = QString::number(rows - 1);
    if (pg)
        c.execute(QStringLiteral("insert into %1 select lpad(i::text, 18, '0'), '考生' || i, i, '备注 note ' || i "
                                 "from generate_series(0, %2) i")
                      .arg(table, last));
    else
        c.execute(QStringLiteral("insert into %1 select substr('000000000000000000' || i, -18, 18), '考生' || i, i, "
                                 "'备注 note ' || i from "
                                 "(with recursive c(i) as (select 0 union all select i + 1 from c where i < %2) "
                                 "select i from c)")
                      .arg(table, last));
    if (pg)
        c.execute(QStringLiteral("analyze %1").arg(table));
}

} // namespace benchrows
