#pragma once
// The printed form under the ticket's labels: a two-line heading naming the
// recruiting organisation and the written examination, the ruled table with
// the twelve captions and the photo frame, the section 注意事项 with the rules
// and the enquiry telephone number, and a footer naming the organisation.
//
// Its texts belong to the deployment and come from rows of the parameters
// table 参数 (名称 / 值); a missing row leaves its place empty:
//   招聘单位             the recruiting organisation (heading and footer)
//   考试名称             the examination, second line of the heading
//   考试须知1, 考试须知2, ...  the rules, one row each, printed in the order
//                        of their numbers
//   咨询电话             the enquiry telephone number

#include <QHash>
#include <QString>
#include <QStringList>

#include <string_view>

class QPainter;
class VBDbOper;

namespace ticket {

inline constexpr std::u16string_view kOrganisationParameter = u"招聘单位";
inline constexpr std::u16string_view kExaminationParameter = u"考试名称";
inline constexpr std::u16string_view kRulesParameterPrefix = u"考试须知";
inline constexpr std::u16string_view kTelephoneParameter = u"咨询电话";

struct FormTexts {
    QString organisation;
    QString examination;
    QStringList rules;
    QString telephone;

    bool operator==(const FormTexts&) const = default;
};

// The rows of 参数 by 名称, each 值 as text; where several rows share a name
// the first one returned counts. False when the table cannot be read (the
// connection is lost, say); nothing is shown.
bool readParameters(VBDbOper& dbOper, QHash<QString, QString>* values);
// The form's texts among those rows.
FormTexts formTextsOf(const QHash<QString, QString>& parameters);

// Draws the form at the panel's size (at dpi dots per inch) from the
// painter's origin, white under everything.
void drawForm(QPainter& painter, const FormTexts& texts, double dpi);

} // namespace ticket
