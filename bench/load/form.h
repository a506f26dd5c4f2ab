#pragma once
// The application form as the client gathers it, for simulated applicants:
// the columns of the text boxes and drop-downs in the order submission adds
// them, values that change with every submission, and photos.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace load {

// The tags of the text-box group Text1 (55, by index) and then of the
// drop-down group Combo1 (10, by index): the 65 form columns of 考生.
const QStringList& formColumns();

// The applicant's ID-card number n (18 digits): 110000000000000000 + n.
QString applicantNumber(qint64 n);

// A whole form for the applicant numbered id, version v: every text box a
// text of its own that names the applicant and the version, every drop-down
// an entry of the sample dictionary. 身份证号码 is id.
QStringList formValues(const QString& id, quint64 version);

// A photo of size bytes, different for every (id, version).
QByteArray photo(const QString& id, quint64 version, int size = 200 * 1024);

} // namespace load
