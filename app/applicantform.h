#pragma once
// What the application window does with the database, below its widgets: the
// load step (dictionary look-ups, the applicant's row, the review state, the
// photo) and submission. The applicant's row is always found by the number he
// logged in with, bound as a value, never spliced into a statement.

#include "platform/controls.h"
#include "platform/imagebox.h"

#include <QString>
#include <QStringList>

class VBDbOper;
class VBSQL;
namespace db {
class Recordset;
}

namespace applicantform {

// The status line's text when a statement of the load step could not run.
extern const QString kPromptNoDatabase;

// The buttons and the status line as the examination phase and the review
// columns 审核 (reviewed), 通过 (accepted) and 理由 (reason) of the row give them.
struct ReviewView {
    bool submitEnabled = false;
    bool printEnabled = false;
    QString status;
};
ReviewView reviewView(const QString& phase, const QString& reviewed, const QString& accepted,
                      const QString& reason);

struct Loaded {
    bool dictionaryRead = true;  // every dictionary look-up ran
    bool rowRead = false;        // the query of the applicant's row ran
    ReviewView view;
};

// The load step: the dictionary entries of every drop-down of lists (by Tag,
// in ascending 编号; a null 值 gives no entry), then the applicant's row of
// 考生 into texts and lists, then the review state, then the stored photo.
// When a statement could not run the status reads kPromptNoDatabase, and when
// the form could not be filled from the database submission is disabled: it
// would overwrite the stored application with blanks.
Loaded load(VBDbOper& db, VBSQL& record, const QString& selectID, platform::ControlGroup& texts,
            platform::ControlGroup& lists, platform::ImageBox& photo, const QString& phase);

enum class Saved {
    Submitted,   // the row and the photo are stored
    Duplicate,   // another row holds the typed ID-card number; nothing was written
    NumberRefused, // the number was changed to one the login cannot take; nothing was written
    PhotoNotStored, // the form's columns are stored, the photo could not be
    Failed,      // the update did not run; nothing was written
};

// Submission: the form's pairs (text boxes, then drop-downs, then the review
// columns reset) as one update of the applicant's row, after the test that no
// other row holds the typed ID-card number, then the photo. The duplicate is
// shown in its box here. After a successful update selectID follows the
// number the row now has, so that the photo and every later statement find it.
Saved save(VBDbOper& db, VBSQL& record, QString& selectID, platform::ControlGroup& texts,
           platform::ControlGroup& lists, platform::ImageBox& photo);

// The form's values, text boxes then drop-downs, in group order: what a
// submission would write.
QStringList values(const platform::ControlGroup& texts, const platform::ControlGroup& lists);

} // namespace applicantform
