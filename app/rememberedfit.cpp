// The prompt label's fitted font size, remembered between runs. The file is
// a cache: lines of "key<TAB>size", the newest first; anything else in it is
// ignored, and a file that cannot be read or written only costs the
// measuring again.

#include "app/lookandfeel.h"
#include "util/savefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QList>
#include <QStandardPaths>
#include <QStringList>

#include <optional>
#include <utility>

namespace lookandfeel {

namespace {

constexpr qsizetype kKeptFits = 16; // a few screens and DPIs
constexpr double kSmallest = 6.0;

using Fit = std::pair<QByteArray, double>;

QString fitsFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/prompt-font-sizes");
}

// Everything the fitted size depends on, as one hash.
QByteArray keyOf(const QLabel* label, const QFont& font, const QStringList& texts)
{
    const QRect room = label->contentsRect();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(font.toString().toUtf8());
    hash.addData(QStringLiteral("|%1x%2|%3|%4x%5|%6|%7|")
                     .arg(label->logicalDpiX())
                     .arg(label->logicalDpiY())
                     .arg(label->devicePixelRatioF())
                     .arg(room.width())
                     .arg(room.height())
                     .arg(textFlags(label))
                     .arg(QLatin1String(qVersion()))
                     .toUtf8());
    hash.addData(texts.join(QChar(0x1f)).toUtf8());
    return hash.result().toHex();
}

QList<Fit> readFits(const QString& path)
{
    QList<Fit> fits;
    QFile file(path);
    if (path.isEmpty() || file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return fits;
    while (!file.atEnd() && fits.size() < kKeptFits) {
        const QByteArray line = file.readLine(256).trimmed();
        const qsizetype tab = line.indexOf('\t');
        if (tab != 64)
            continue;
        bool ok = false;
        const double size = line.mid(tab + 1).toDouble(&ok);
        if (ok && size >= kSmallest && size <= 1000)
            fits.append({line.left(tab), size});
    }
    return fits;
}

// Puts key's size first, keeping the others that still fit in the file.
void remember(const QByteArray& key, double size)
{
    const QString path = fitsFile();
    if (path.isEmpty())
        return;
    QList<Fit> fits = readFits(path);
    fits.removeIf([&key](const Fit& f) { return f.first == key; });
    fits.prepend({key, size});
    fits.resize(std::min(fits.size(), kKeptFits));
    QByteArray text;
    for (const Fit& f : fits)
        text += f.first + '\t' + QByteArray::number(f.second) + '\n';
    QDir().mkpath(QFileInfo(path).path());
    savefile::write(path, text);
}

std::optional<double> remembered(const QByteArray& key)
{
    for (const Fit& f : readFits(fitsFile())) {
        if (f.first == key)
            return f.second;
    }
    return std::nullopt;
}

// Measures again after the label's first paint, when the window is already
// on screen, and puts a remembered size right that no longer fits.
class CheckAfterFirstPaint : public QObject {
public:
    CheckAfterFirstPaint(QLabel* label, QFont font, QStringList texts, double rememberedSize)
        : QObject(label), m_label(label), m_font(std::move(font)), m_texts(std::move(texts)),
          m_remembered(rememberedSize)
    {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint) {
            m_label->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &CheckAfterFirstPaint::check, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void check()
    {
        const double size = fittingPointSize(m_font, m_label->contentsRect(), textFlags(m_label), m_texts);
        if (size > 0 && size != m_remembered) {
            QFont font = m_font;
            font.setPointSizeF(size);
            m_label->setFont(font);
            remember(keyOf(m_label, m_font, m_texts), size);
        }
        deleteLater();
    }

    QLabel* m_label; // the parent: this dies with it
    QFont m_font;
    QStringList m_texts;
    double m_remembered;
};

} // namespace

void fitFontToTextsRemembered(QLabel* label, const QStringList& texts)
{
    QFont font = label->font();
    if (font.pointSizeF() <= 0)
        return;
    const QByteArray key = keyOf(label, font, texts);
    if (const std::optional<double> size = remembered(key); size && *size <= font.pointSizeF()) {
        QFont fitted = font;
        fitted.setPointSizeF(*size);
        label->setFont(fitted);
        new CheckAfterFirstPaint(label, font, texts, *size);
        return;
    }
    const double size = fittingPointSize(font, label->contentsRect(), textFlags(label), texts);
    font.setPointSizeF(size);
    label->setFont(font);
    remember(key, size);
}

} // namespace lookandfeel
