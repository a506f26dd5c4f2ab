// Printing an admission ticket, from the click on "打印准考证" to the job file
// complete in the print queue, against QPrinter printing the same
// pre-rendered panel image alone (what any Qt program would do to print that
// picture). Both print the same page on the same queue of a private CUPS
// server; the two sides alternate, and each job's page is checked.
//
// Run it through bench/ticket_bench.sh, which starts that server:
//   bench/ticket_bench.sh [build folder] [repetitions]
// Settings: CUPS_SERVER (the server), QUENMOOR_BENCH_JOBS (the job folder of
// the server's default queue).
#include "app/examparams.h"
#include "app/lookandfeel.h"
#include "app/ticketpanel.h"
#include "app/ticketprint.h"
#include "app/twips.h"
#include "bench/spread.h"
#include "data/schema.h"
#include "data/vbdboper.h"
#include "platform/messagebox.h"
#include "platform/printer.h"
#include "platform/widgets/imagebox.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/printer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kNumber = QStringLiteral("150102199001011234");

QStringList jobFiles(const QString& folder)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("job-*")}, QDir::Files))
        files << QDir(folder).filePath(name);
    return files;
}

// Waits for the job file after those already there; its path, or empty after a minute.
QString waitForNewJob(const QString& folder, int before)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        const QStringList files = jobFiles(folder);
        if (files.size() > before) {
            QStringList sorted = files;
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
                return QFileInfo(a).fileName().mid(4).toInt() < QFileInfo(b).fileName().mid(4).toInt();
            });
            return sorted.last();
        }
        QThread::usleep(200);
    }
    return {};
}

QImage renderPage(const QString& pdf, const QString& dir)
{
    QProcess p;
    const QString base = QDir(dir).filePath(QFileInfo(pdf).fileName());
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-singlefile"),
                                        QStringLiteral("-png"), pdf, base});
    p.waitForFinished(60000);
    return QImage(base + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lookandfeel::apply(app);
    const int repetitions = argc > 1 ? std::max(5, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    const QString jobs = qEnvironmentVariable("QUENMOOR_BENCH_JOBS");
    if (jobs.isEmpty() || QPrinterInfo::defaultPrinter().isNull()) {
        std::fprintf(stderr, "ticket_bench: needs a default printer and QUENMOOR_BENCH_JOBS (use bench/ticket_bench.sh)\n");
        return 2;
    }

    // The applicant's database: SQLite with the sample rows and a room.
    QTemporaryDir folder;
    VBDbOper db;
    QString error;
    if (!db.OpenDataBase(QStringLiteral("Driver=SQLite3;StepAPI=1;Database=%1;").arg(folder.filePath(QStringLiteral("bench.db"))),
                         false)
        || !schema::create(db, true, &error)
        || !db.Query(QStringLiteral("insert into \"考生\" (\"身份证号码\", \"登录密码\", \"姓名\", \"性别\", \"民族\", "
                                    "\"试卷语言\", \"应聘岗位\", \"通过\", \"考场编号\", \"座位号\") values (?, 'x', "
                                    "'张三丰', '男', '汉族', '汉语', '计算机信息岗', 1, 1, 5)"),
                     nullptr, false, {db::Param::textValue(kNumber)})) {
        std::fprintf(stderr, "ticket_bench: cannot prepare the database %s\n", qPrintable(error));
        return 3;
    }
    examparams::set(QStringLiteral("2027年3月20日"), QStringLiteral("上午9:00-11:30"), QStringLiteral("打印准考证"));
    platform::widgets::QtPrinter printer;
    platform::ScopedPrinter installed(printer);
    platform::ScopedMessageRecorder boxes;

    // The application window's controls that the print takes.
    QWidget window;
    auto* picture6 = new TicketPanel(&window);
    picture6->move(twips::rect(0, 8880, 11245, 17000).topLeft());
    auto* picture7 = new platform::widgets::PictureBox(&window);
    picture7->setGeometry(twips::rect(0, 9840, 2295, 255));
    auto* command9 = new QPushButton(QStringLiteral("打印准考证"), &window);
    auto* label6 = new QLabel(QStringLiteral("--"), &window);
    auto* image1 = new platform::widgets::ImageBox(&window);
    QImage photo(120, 160, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    image1->setPicture(photo);

    const auto click = [&] {
        ticketprint::PrintTicket(db, kNumber, *command9, *picture6, *picture7, *image1, *label6);
    };
    // The other side: the picture the click printed, printed with QPrinter alone.
    const int first = static_cast<int>(jobFiles(jobs).size());
    click();
    if (waitForNewJob(jobs, first).isEmpty()) {
        std::fprintf(stderr, "ticket_bench: the first print did not arrive (%s)\n",
                     boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown.first().text));
        return 4;
    }
    const QImage image = picture7->image();
    const double dpi = twips::screenDpi();
    const QRectF place(150, 0, image.width() * 1440.0 / dpi, image.height() * 1440.0 / dpi);
    const auto qprinterAlone = [&] {
        QPrinter qprinter(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        qprinter.setDocName(QStringLiteral("准考证"));
        QPainter painter(&qprinter);
        platform::drawOnPage(painter, image, place, qprinter.resolution());
    };

    std::vector<double> ours, alone, oursReturned, aloneReturned;
    QString ourJob, aloneJob;
    for (int i = 0; i < repetitions; ++i) {
        // Alternate which side goes first.
        for (int side = 0; side < 2; ++side) {
            const bool clickSide = (side == 0) == (i % 2 == 0);
            const int before = static_cast<int>(jobFiles(jobs).size());
            QElapsedTimer timer;
            timer.start();
            if (clickSide)
                click();
            else
                qprinterAlone();
            (clickSide ? oursReturned : aloneReturned).push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            const QString job = waitForNewJob(jobs, before);
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (job.isEmpty()) {
                std::fprintf(stderr, "ticket_bench: a job did not arrive\n");
                return 4;
            }
            (clickSide ? ours : alone).push_back(ms);
            (clickSide ? ourJob : aloneJob) = job;
        }
    }
    if (!boxes.shown.isEmpty()) {
        std::fprintf(stderr, "ticket_bench: the print showed \"%s\"\n", qPrintable(boxes.shown.first().text));
        return 5;
    }
    // Both sides printed the same page.
    const QImage ourPage = renderPage(ourJob, folder.path());
    const QImage alonePage = renderPage(aloneJob, folder.path());
    if (ourPage.isNull() || ourPage != alonePage) {
        std::fprintf(stderr, "ticket_bench: the two sides' pages differ\n");
        return 6;
    }

    const Stats a = stats(ours);
    const Stats b = stats(alone);
    std::printf("%d repetitions each, interleaved; milliseconds from the call to the job file complete\n", repetitions);
    std::printf("%-34s median %7.1f  quartiles %7.1f-%7.1f  range %7.1f-%7.1f\n", "click on 打印准考证 (PrintTicket)",
                a.median, a.q1, a.q3, a.min, a.max);
    std::printf("%-34s median %7.1f  quartiles %7.1f-%7.1f  range %7.1f-%7.1f\n", "QPrinter, the same image alone",
                b.median, b.q1, b.q3, b.min, b.max);
    std::printf("ratio of the medians: %.2f (goal: at most 1.30)\n", a.median / b.median);
    std::printf("of which until the call returned (the job handed to CUPS): median %.1f and %.1f\n",
                stats(oursReturned).median, stats(aloneReturned).median);
    return 0;
}
