/*
 * Gives the rest of the program its Firebird client entry points: the master, util and provider
 * interfaces are fetched once and shared, and Status turns a failed call into an fb::Error.
 * master() is the first call that loads the client library, so it points the lock folder at the
 * user's own before that. errorFromStatus reads the engine's text, SQL state, every gds code and
 * the first OS error from a status vector. shutdownClient is meant for the very end, and its
 * failure is dropped.
 */
#include "client.h"

#include "codec.h"
#include "error.h"
#include "lockfolder.h"

#include <QFile>
#include <QList>

#include <ibase.h>

namespace fb {
namespace {

// Only master()'s one-time initialiser calls this, before the engine is loaded, so the engine sees
// the variable; a FIREBIRD_LOCK already set by the user is kept.
void pointLockFolderAtUserFolder()
{
    // The default lock folder belongs to whoever made it first; another user would be refused.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(privateLockFolder()));
}

Error errorFromStatus(Firebird::IStatus *status)
{
    char text[4096];
    util()->formatStatus(text, sizeof text, status);
    const ISC_STATUS *vector = status->getErrors();
    char state[6] = {};
    fb_sqlstate(state, vector);
    // Gds codes in vector order; the first becomes the error's main code, or 0 when there is none.
    QList<long> codes;
    int osError = 0;
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        if (arg == isc_arg_gds)
            codes.append(long(*p));
        else if (arg == isc_arg_unix && !osError)
            osError = int(*p);
        // Each argument is a tag and one value slot, except isc_arg_cstring, which has a length
        // and a pointer and so takes two.
        p += arg == isc_arg_cstring ? 2 : 1;
    }
    // Status texts may carry column values, which are 1254 bytes.
    Error error(cp1254::decode(text, qstrlen(text)).trimmed(), isc_sqlcode(vector), codes.value(0),
                QString::fromLatin1(state));
    error.setGdsCodes(codes);
    error.setOsError(osError);
    return error;
}

}

// The raw status comes from master(); m_raw keeps it so the destructor can dispose it.
Status::Status()
    : BaseStatusWrapper(master()->getStatus())
    , m_raw(status)
{
}

Status::~Status()
{
    m_raw->dispose();
}

void Status::checkException(Status *status)
{
    // Warnings alone never throw; the status is cleared before the throw, so the same Status can
    // be used again.
    if (status->dirty && (status->getState() & Firebird::IStatus::STATE_ERRORS)) {
        Error error = errorFromStatus(status->status);
        status->clearException();
        throw error;
    }
}

Firebird::IMaster *master()
{
    static Firebird::IMaster *instance = [] {
        pointLockFolderAtUserFolder();
        return Firebird::fb_get_master_interface();
    }();
    return instance;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider *provider()
{
    static Firebird::IProvider *instance = master()->getDispatcher();
    return instance;
}

void shutdownClient()
{
    try {
        Status status;
        // Waits up to 5000 ms for the provider's connections and threads to end.
        provider()->shutdown(&status, 5000, fb_shutrsn_app_stopped);
    } catch (const Error &) {
        // The program is ending; there is nobody to tell.
    }
}

QString serverUser()
{
    const QString user = qEnvironmentVariable("ISC_USER");
    return user.isEmpty() ? QStringLiteral("SYSDBA") : user;
}

QString serverPassword()
{
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    return password.isEmpty() ? QStringLiteral("plumbdoge") : password;
}

}
