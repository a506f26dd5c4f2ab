#include "platform/widgets/printspool_p.h"

#include <QFile>

#include <cups/cups.h>

#include <vector>

namespace platform::widgets::printspool {

PrintOutcome submit(const QString& queue, const QString& file, const QString& title, const Options& options)
{
    const QByteArray name = queue.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray path = QFile::encodeName(file);
    const QByteArray jobTitle = title.toUtf8();
    std::vector<cups_option_t> list;
    list.reserve(static_cast<size_t>(options.size()));
    for (const auto& [key, value] : options)
        list.push_back({const_cast<char*>(key.constData()), const_cast<char*>(value.constData())});
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.constData(), jobTitle.constData(),
                                   static_cast<int>(list.size()), list.empty() ? nullptr : list.data());
    if (job > 0)
        return PrintOutcome::success();
    QString why = QString::fromUtf8(cupsLastErrorString());
    if (why.isEmpty())
        why = QStringLiteral("打印服务没有接受打印任务");
    return PrintOutcome::failure(why);
}

} // namespace platform::widgets::printspool
