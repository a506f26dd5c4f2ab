/*
 * Fills a database with a few sample applicants, one for each review state, for demonstration.
 * addDemoApplicants opens its own connection and walks the fixed table, building one INSERT per
 * applicant from the form columns, the password hash and the review flags, plus a seat and a drawn
 * photo for a seated one. An applicant whose ID number is already there is skipped, so a repeated
 * run adds only what is missing. All inserts share one transaction, committed after the last.
 */
#include "tools/office_demo.h"

#include "tools/office.h"

#include "platform/transaction.h"
#include "util/passwords.h"

#include <QBuffer>
#include <QImage>

namespace office {

namespace {

// One form column and its text, both UTF-8 literals. The name becomes an SQL identifier and must
// match a column of 考生.
struct Column {
    const char* name;
    const char* value;
};

// Columns missing from form are left out of the INSERT, so the database gives them their default.
// seated decides whether room, seat and photo are written.
struct SampleApplicant {
    const char* id;
    std::initializer_list<Column> form;
    office::Review review;
    const char* reason;
    bool seated;
};

// Study and work rows are left out: the form shows them empty.
const SampleApplicant kApplicants[] = {
    {"150102199003071234",
     {{"姓名", "张明"}, {"性别", "男"}, {"民族", "汉族"}, {"婚否", "未婚"}, {"政治面貌", "共青团员"},
      {"出生日期", "1990-03-07"}, {"手机号码", "13800471234"}, {"EMail", "zhangming@example.cn"},
      {"户口所在地", "内蒙古呼和浩特市新城区"}, {"应聘岗位", "计算机信息岗"}, {"试卷语言", "汉语"},
      {"毕业院校", "内蒙古大学"}, {"毕业时间", "2012年7月"}, {"毕业证号", "101261201205001234"},
      {"教育类别", "全日制普通高校"}, {"学历", "本科"}, {"学位", "学士"}, {"专业", "计算机科学与技术"},
      {"外语水平", "大学英语六级"}, {"计算机水平", "软件设计师"}, {"蒙语水平", "不会"}, {"所服务基层项目", "无"},
      {"是否为退役大学生士兵", "否"}, {"工作年限", "10"}},
     office::Review::NotReviewed, "", false},
    {"150102199105152345",
     {{"姓名", "李华"}, {"性别", "女"}, {"民族", "回族"}, {"婚否", "已婚"}, {"政治面貌", "群众"},
      {"出生日期", "1991-05-15"}, {"手机号码", "13904712345"}, {"户口所在地", "内蒙古包头市昆都仑区"},
      {"应聘岗位", "财务会计岗"}, {"试卷语言", "汉语"}, {"毕业院校", "内蒙古财经大学"}, {"毕业时间", "2013年6月"},
      {"毕业证号", "101391201306002345"}, {"教育类别", "成人高等教育"}, {"学历", "专科"}, {"专业", "会计"},
      {"蒙语水平", "一般"}, {"所服务基层项目", "三支一扶"}, {"是否为退役大学生士兵", "否"}},
     office::Review::Rejected, "学历不符合岗位要求(须全日制本科及以上)", false},
    {"15010219920820345X",
     {{"姓名", "王芳"}, {"性别", "女"}, {"民族", "蒙古族"}, {"婚否", "未婚"}, {"政治面貌", "中共党员"},
      {"出生日期", "1992-08-20"}, {"手机号码", "13704713456"}, {"EMail", "wangfang@example.cn"},
      {"户口所在地", "内蒙古锡林浩特市"}, {"应聘岗位", "综合管理岗"}, {"试卷语言", "蒙古语"},
      {"毕业院校", "内蒙古师范大学"}, {"毕业时间", "2014年7月"}, {"毕业证号", "101351201407003456"},
      {"教育类别", "全日制普通高校"}, {"学历", "本科"}, {"学位", "学士"}, {"专业", "汉语言文学"},
      {"外语水平", "大学英语四级"}, {"计算机水平", "全国计算机等级考试二级"}, {"蒙语水平", "精通"},
      {"所服务基层项目", "大学生村官"}, {"是否为退役大学生士兵", "否"}, {"工作年限", "8"}},
     office::Review::Accepted, "", true},
};

// A plain head-and-shoulders figure on a blue ground, as a Windows bitmap:
// the photo column holds the bitmap file as it is.
QByteArray samplePhoto()
{
    constexpr int w = 180;
    constexpr int h = 240;
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(67, 142, 219));
    const QColor figure(236, 240, 244);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each pair of values is a distance from an ellipse's centre in units of its radii, so
            // a sum of squares up to 1 lies inside. The head is centred at (90, 92) and spans rows
            // 40 to 144. The shoulders are centred at row 250, below the last row, 239, so only
            // their upper part shows, from row 160 down.
            const double hx = (x - w / 2.0) / 42.0;
            const double hy = (y - 92.0) / 52.0;
            const double sx = (x - w / 2.0) / 88.0;
            const double sy = (y - 250.0) / 90.0;
            if (hx * hx + hy * hy <= 1.0 || sx * sx + sy * sy <= 1.0)
                image.setPixelColor(x, y, figure);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

QString demoPassword() { return QStringLiteral("quenmoor"); }

bool addDemoApplicants(const QString& connectionString, QString* error)
{
    Database db;
    // open has already written the driver's description to stderr; the caller gets only this
    // general text.
    if (!db.open(connectionString, QStringLiteral("demo"))) {
        *error = QStringLiteral("cannot open the demo database");
        return false;
    }
    try {
        db::Transaction t(db.connection());
        for (const SampleApplicant& a : kApplicants) {
            const QString id = QString::fromUtf8(a.id);
            // Leaves an existing row untouched, along with any changes made to it since.
            if (db.scalar(QStringLiteral("SELECT 1 FROM {考生} WHERE {身份证号码} = ?"), {textValue(id)}))
                continue;
            // names and values must grow in step, because the placeholders are bound by position.
            // The first sample has 2 columns here, 24 from the form and 4 for the review, so 30 of
            // each.
            QStringList names{QStringLiteral("身份证号码"), QStringLiteral("登录密码")};
            db::Params values{textValue(id), textValue(passwords::hash(demoPassword()))};
            for (const Column& c : a.form) {
                names << QString::fromUtf8(c.name);
                values << textValue(QString::fromUtf8(c.value));
            }
            names << QStringLiteral("审核") << QStringLiteral("通过") << QStringLiteral("理由") << QStringLiteral("打印");
            // The inverse of reviewOf: NotReviewed stores False and False, Rejected True and
            // False, Accepted True and True.
            values << flagValue(a.review != Review::NotReviewed) << flagValue(a.review == Review::Accepted)
                   << textValue(QString::fromUtf8(a.reason)) << flagValue(false);
            if (a.seated) {
                names << QStringLiteral("考场编号") << QStringLiteral("座位号") << QStringLiteral("照片");
                // Room 1 and seat 5, which ticketNumber prints as "0105".
                values << wholeValue(1) << wholeValue(5) << db::Param::binaryValue(samplePhoto());
            }
            // The braces let exec quote the names through sql(). The values stay out of the text,
            // with one question mark for each name.
            QStringList quoted;
            for (const QString& n : names)
                quoted << QLatin1Char('{') + n + QLatin1Char('}');
            db.exec(QStringLiteral("INSERT INTO {考生} (%1) VALUES (%2)")
                        .arg(quoted.join(QStringLiteral(", ")), QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    values);
        }
        // Reached only when every insert went through; an error on the way jumps to the handler
        // without committing.
        t.commit();
        return true;
    } catch (const db::Error& e) {
        *error = e.description();
        return false;
    }
}

} // namespace office
