#include "lockfolder.h"

#include "error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fb {
namespace {

// Made when missing; an existing one must be a real folder of ours that nobody else can enter.
QString problemWithFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("bir klasör değil, bir bağlantı (symlink)");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("bir klasör değil");
    if (info.st_uid != ::getuid())
        return QStringLiteral("başka bir kullanıcıya ait");
    if (info.st_mode & 022)
        return QStringLiteral("başka kullanıcılara açık (izinleri %1)").arg(info.st_mode & 0777, 3, 8, QChar(u'0'));
    // Earlier versions made it readable by others; nobody else could write there, so it is tightened.
    if ((info.st_mode & 077) && ::chmod(path.constData(), 0700) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

}

QString privateLockFolder()
{
    // The session's runtime folder is the user's alone by definition; checked all the same.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && problemWithFolder(runtime).isEmpty()) {
        const QByteArray folder = runtime + "/velkora-firebird";
        if (problemWithFolder(folder).isEmpty())
            return QFile::decodeName(folder);
    }
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/velkora-firebird-%1").arg(::getuid()));
    if (const QString problem = problemWithFolder(folder); !problem.isEmpty())
        throw Error(QStringLiteral("Veritabanı motorunun kilit klasörü kullanılamıyor: %1 %2. Bu klasörü silin ya da "
                                   "FIREBIRD_LOCK ortam değişkeniyle yalnız size ait bir klasör gösterin.")
                        .arg(QFile::decodeName(folder), problem));
    return QFile::decodeName(folder);
}

}
