#pragma once
// CSV files as spreadsheet programs read and write them (RFC 4180): fields
// separated by commas, quoted when they hold a comma, a quote, a line end or
// blanks at an end, with quotes doubled inside; UTF-8 with its byte-order
// mark; lines ended by CR LF. Parsing and quoting are libcsv's.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringEncoder>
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

// Writes records to a device: the byte-order mark first, then one line per
// row. Lines are gathered and written a megabyte at a time; flush() writes
// what is left (the destructor does too).
class Writer {
public:
    explicit Writer(QIODevice& out);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void row(const QStringList& fields);
    bool flush();
    bool ok() const { return m_ok; }
    // Why the first failed write failed (the system's words), once ok() is
    // false; empty when it was not told.
    const QString& why() const { return m_why; }

private:
    void appendUtf8(QStringView text);

    QIODevice& m_out;
    QByteArray m_pending;
    QByteArray m_quoted;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    bool m_ok = true;
    QString m_why;
};

} // namespace office::csv
