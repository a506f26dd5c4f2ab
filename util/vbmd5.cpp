#include "util/vbmd5.h"

#include <QCryptographicHash>

namespace md5 {

QByteArray messageBytes(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    const ushort* units = text.utf16();
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(units[i] & 0xFF);
    return bytes;
}

QString hexDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace md5

QString VBMD5::MD5(const QString& sMessage) const
{
    return md5::hexDigest(md5::messageBytes(sMessage));
}
