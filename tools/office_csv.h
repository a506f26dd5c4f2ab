#pragma once
// CSV files as spreadsheet programs read and write them (RFC 4180): fields
// separated by commas, quoted when they hold a comma, a quote, a line end or
// blanks at an end, with quotes doubled inside; UTF-8 with its byte-order
// mark; lines ended by CR LF. Parsing and quoting are libcsv's.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace office::csv {

struct Record {
    int line = 0;        // the line of the file it starts on, from 1
    QStringList fields;  // as written, blanks kept
};

// The records of a file's bytes (an optional byte-order mark first; empty
// lines skipped). False, with the line in *error, when the quoting is broken.
bool parse(const QByteArray& bytes, QList<Record>* records, QString* error);

// Reads and parses a file; *error names the file or the broken line.
bool readFile(const QString& path, QList<Record>* records, QString* error);

// Writes records to a device: the byte-order mark first, then one line per row.
class Writer {
public:
    explicit Writer(QIODevice& out);
    void row(const QStringList& fields);
    bool ok() const { return m_ok; }

private:
    void put(const QByteArray& bytes);

    QIODevice& m_out;
    QByteArray m_buffer;
    bool m_ok = true;
};

} // namespace office::csv
