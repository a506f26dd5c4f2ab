#pragma once
// The examination parameters: three process-wide texts, empty until start-up
// sets them from the parameters table, read by every window afterwards.
//   ExamDate  - "考试日期", printed on the ticket as stored
//   ExamTime  - "考试时间", printed on the ticket as stored
//   ExamPhase - "考试状态": "报名" opens submission, "打印准考证" opens ticket
//               printing, anything else (the empty text included) closes both

#include <QString>

namespace examparams {

namespace detail {
struct Values {
    QString date;
    QString time;
    QString phase;
};
inline Values& values()
{
    static Values v;
    return v;
}
} // namespace detail

inline const QString& ExamDate() { return detail::values().date; }
inline const QString& ExamTime() { return detail::values().time; }
inline const QString& ExamPhase() { return detail::values().phase; }

// Start-up alone writes them: once per run, the three together.
inline void set(const QString& date, const QString& time, const QString& phase)
{
    detail::values() = {date, time, phase};
}

} // namespace examparams
