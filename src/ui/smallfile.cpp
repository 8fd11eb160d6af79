/*
 * Reads small files whole with POSIX calls. readSmallFile opens without blocking and uses fstat on
 * the open descriptor to check that it is a regular file no larger than limit. It then reads in a
 * loop that stops at limit + 1 bytes, so a file that grows during the read still ends as TooLarge.
 * Every refusal is built by refused, which leaves bytes empty and sets a Turkish problem naming
 * the path. fileNameOf turns a title into a file name.
 */
#include "smallfile.h"

#include <QRegularExpression>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {
namespace {

SmallFile refused(SmallFile::Status status, const QString &problem)
{
    SmallFile file;
    file.status = status;
    file.problem = problem;
    return file;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

}

SmallFile readSmallFile(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return refused(SmallFile::Status::Missing, QStringLiteral("%1 bulunamadı.").arg(path));
        return refused(SmallFile::Status::Unreadable, QStringLiteral("%1 okunamadı: %2").arg(path, systemError(code)));
    }
    struct stat info {};
    // The descriptor is checked rather than the path, so the file checked is the one read even if
    // the path changes meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refused(SmallFile::Status::NotRegular, QStringLiteral("%1 sıradan bir dosya değil (bir klasör, aygıt ya da "
                                                                     "boru); okunmadı.").arg(path));
    }
    if (info.st_size > limit) {
        ::close(fd);
        return refused(SmallFile::Status::TooLarge, QStringLiteral("%1 çok büyük (%2 bayt); en çok %3 bayt olabilir.")
                                                        .arg(path).arg(qint64(info.st_size)).arg(limit));
    }
    SmallFile file;
    // One byte more than the stated size, so a file of exactly that size is followed by a read of
    // 0 without growing the buffer. For example, size 10 and limit 100 give an 11-byte buffer.
    file.bytes.resize(qsizetype(std::min<qint64>(info.st_size, limit) + 1));
    qsizetype used = 0;
    // The size may change while it is read: never more than limit + 1 bytes.
    while (used <= limit) {
        if (used == file.bytes.size())
            file.bytes.resize(qsizetype(std::min<qint64>(limit + 1, qint64(used) * 2 + 1)));
        const ssize_t got = ::read(fd, file.bytes.data() + used, size_t(file.bytes.size() - used));
        // A read interrupted by a signal is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            ::close(fd);
            return refused(SmallFile::Status::Unreadable, QStringLiteral("%1 okunamadı: %2").arg(path, systemError(code)));
        }
        if (got == 0)
            break;
        used += got;
    }
    ::close(fd);
    // More than limit bytes means the (limit + 1)th byte arrived, so the file grew past the limit
    // while being read.
    if (used > limit)
        return refused(SmallFile::Status::TooLarge, QStringLiteral("%1 çok büyük; en çok %2 bayt olabilir.").arg(path).arg(limit));
    file.bytes.truncate(used);
    file.status = SmallFile::Status::Read;
    return file;
}

QString fileNameOf(const QString &title)
{
    QString name = title.trimmed();
    // Slash, backslash, colon, asterisk, question mark, double quote, angle brackets, bar and the
    // control characters 0 to 31 each become "_".
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    name.replace(unsafe, QStringLiteral("_"));
    // An empty title becomes "_", and ".env" becomes "_.env", so the name is never hidden or a
    // bare dot.
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(u'_');
    return name;
}

}
