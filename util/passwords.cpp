#include "util/passwords.h"

#include <sodium.h>

#include <QByteArray>

#include <cstdlib>

namespace passwords {

namespace {

// sodium_init is safe to call more than once, but must have succeeded before
// any other call.
bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QString hash(const QString& password)
{
    if (!ready())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    if (!ready() || !stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)))
        return false;
    const QByteArray latin = stored.toLatin1();
    if (latin.size() >= crypto_pwhash_STRBYTES)
        return false;
    // -1 means the text does not parse as a hash of this algorithm.
    return crypto_pwhash_str_needs_rehash(latin.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

Check check(const QString& typed, const QString& stored)
{
    if (!isHash(stored))
        return typed == stored ? Check::Matches : Check::Differs;
    const QByteArray latin = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    if (crypto_pwhash_str_verify(latin.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0)
        return Check::Matches;
    // libsodium answers a password that differs and memory it could not have
    // alike. The memory the hash takes (its m=, in KiB) is asked for again:
    // when it is not to be had, the answer tells nothing of the password.
    qsizetype at = latin.indexOf("$m=");
    quint64 kib = 0;
    if (at >= 0) {
        for (at += 3; at < latin.size() && latin[at] >= '0' && latin[at] <= '9'; ++at)
            kib = kib * 10 + quint64(latin[at] - '0');
    }
    if (kib == 0 || kib > (quint64(1) << 32))
        kib = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
    // volatile: the compiler must not fold the request away as unused.
    void* volatile room = std::malloc(size_t(kib) * 1024);
    if (!room)
        return Check::CannotTell;
    std::free(room);
    return Check::Differs;
}

bool matches(const QString& typed, const QString& stored) { return check(typed, stored) == Check::Matches; }

} // namespace passwords
