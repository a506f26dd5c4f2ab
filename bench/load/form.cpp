/*
 * Computes test data for simulated applicants: the form's column list, a form's values and a
 * photo, the last two derived from nothing but an ID number and a version. formColumns() joins the
 * text-box table and the drop-down table into one list, and formValues() walks the same two tables
 * in the same order, so value i belongs to column i. The load generator keeps no copy of what it
 * sent; it calls formValues() and photo() again with the same arguments and compares. The results
 * must therefore not depend on time, process or random state.
 */
#include "load/form.h"

#include <algorithm>
#include <cstring>

namespace load {

namespace {

// Text1(index) -> column, in index order.
const char* const kTextBoxes[] = {
    "姓名",                         // 0
    "身份证号码",                   // 5
    "出生日期", "手机号码", "EMail", "户口所在地", // 6-9
    "证明人15",                     // 10
    "毕业院校", "毕业时间", "毕业证号", // 11-13
    "学历", "学位", "专业", "方向", "外语水平", "计算机水平", // 15-20
    "专业技术资格取得时间",         // 22
    "证明人14", "在何地上学5", "在何地上学4", "在何地上学3", "在何地上学2", // 25-29
    "执业资格", "工作年限", "爱好特长", "奖惩情况", // 31-34
    "在何地上学1", // 35
    "何年何月至何年何月15", "何年何月至何年何月14", "何年何月至何年何月13", "何年何月至何年何月12",
    "何年何月至何年何月11", // 36-40
    "证明人13", "证明人12", "证明人11", // 41-43
    "在何地工作5", "在何地工作4", "在何地工作3", "在何地工作2", "在何地工作1", // 44-48
    "何年何月至何年何月25", "何年何月至何年何月24", "何年何月至何年何月23", "何年何月至何年何月22",
    "何年何月至何年何月21", // 49-53
    "担任职务5", "担任职务4", "担任职务3", "担任职务2", "担任职务1", // 54-58
    "证明人25", "证明人24", "证明人23", "证明人22", "证明人21", // 59-63
};

static_assert(std::size(kTextBoxes) == 55, "the text-box group has 55 members");

struct Combo {
    const char* column;
    QStringList entries; // of the sample dictionary
};

const QList<Combo>& combos()
{
    static const QList<Combo> list = {
        {"性别", {QStringLiteral("男"), QStringLiteral("女")}},
        {"民族", {QStringLiteral("汉族"), QStringLiteral("蒙古族"), QStringLiteral("回族")}},
        {"婚否", {QStringLiteral("未婚"), QStringLiteral("已婚")}},
        {"政治面貌", {QStringLiteral("中共党员"), QStringLiteral("共青团员"), QStringLiteral("群众")}},
        {"应聘岗位", {QStringLiteral("综合管理岗"), QStringLiteral("财务会计岗"), QStringLiteral("文秘岗")}},
        {"试卷语言", {QStringLiteral("汉语"), QStringLiteral("蒙古语")}},
        {"教育类别", {QStringLiteral("全日制普通高校"), QStringLiteral("成人高等教育")}},
        {"蒙语水平", {QString()}},
        {"所服务基层项目", {QString()}},
        {"是否为退役大学生士兵", {QString()}},
    };
    return list;
}

} // namespace

const QStringList& formColumns()
{
    // Applicants' threads may arrive here together on first use; C++ runs the initialisation of a
    // static local once and makes the others wait.
    static const QStringList columns = [] {
        QStringList out;
        for (const char* c : kTextBoxes)
            out << QString::fromUtf8(c);
        for (const Combo& c : combos())
            out << QString::fromUtf8(c.column);
        return out;
    }();
    return columns;
}

QString applicantNumber(qint64 n) { return QString::number(110000000000000000LL + n); }

QStringList formValues(const QString& id, quint64 version)
{
    QStringList out;
    const QStringList& columns = formColumns();
    const int texts = int(std::size(kTextBoxes));
    for (int i = 0; i < texts; ++i) {
        // The number goes in whole because the row is found by it. The other texts carry its last
        // six digits and the version, for instance "毕业院校 000007 第3版".
        if (columns[i] == u"身份证号码")
            out << id;
        else
            out << QStringLiteral("%1 %2 第%3版").arg(columns[i].left(4), id.right(6)).arg(version);
    }
    // Each drop-down is shifted by its position: version 1 picks entry 1 of 性别 (k = 0, 1 % 2) and
    // entry 2 of 民族 (k = 1, 2 % 3). One-entry lists stay empty in every version.
    int k = 0;
    for (const Combo& c : combos())
        out << c.entries[int((version + quint64(k++)) % quint64(c.entries.size()))];
    return out;
}

QByteArray photo(const QString& id, quint64 version, int size)
{
    // splitmix64 from a seed of (id, version): cheap, so that making the
    // photo costs the simulated applicant next to nothing, and no two
    // (id, version) share a byte pattern.
    // FNV-1a of the number: the same in every process (qHash is seeded per process).
    quint64 state = 0xcbf29ce484222325ULL;
    for (QChar c : id)
        state = (state ^ c.unicode()) * 0x100000001b3ULL;
    state ^= version * 0xbf58476d1ce4e5b9ULL;
    QByteArray out(size, Qt::Uninitialized);
    char* p = out.data();
    for (int at = 0; at < size; at += 8) {
        quint64 z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        // The last block may be short: with size 13 the second pass copies 5 bytes, so nothing is
        // written past the end.
        std::memcpy(p + at, &z, size_t(std::min(8, size - at)));
    }
    return out;
}

} // namespace load
