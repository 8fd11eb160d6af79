/*
 * Wraps one Firebird attachment and the single transaction that runs on it. Credentials and
 * options build a parameter block, connect() attaches with it, and ensureTransaction() attaches
 * and starts the transaction only when needed. Statements register in m_statements, so that
 * commit() can close their cursors and disconnect() or dropDatabase() can release them before the
 * attachment goes. Blob, generator, execute and table lookups all run inside that one transaction.
 * Calls that take a Status are handled here as throwing fb::Error on failure, which every catch
 * block relies on.
 */
#include "connection.h"

#include "client.h"
#include "codec.h"
#include "error.h"
#include "statement.h"

#include <ibase.h>

namespace fb {

// Starts from the credentials that serverUser() and serverPassword() give; setCredentials() can
// replace them before connect().
Connection::Connection()
    : m_user(serverUser())
    , m_password(serverPassword())
{
}

Connection::~Connection()
{
    // An exception leaving a destructor would end the program through std::terminate, so a failed
    // detach is dropped here.
    try {
        disconnect();
    } catch (const Error &) {
        // Nothing can be reported while the program ends.
    }
}

// Only dpb() reads these, so new credentials take effect at the next connect() and do not touch an
// attachment that is already open.
void Connection::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

// Both attach and create go through this, so the two read a path the same way.
QByteArray Connection::encodedName(const QString &name)
{
    // File names are UTF-8 on this system; the parameter block says so (isc_dpb_utf8_filename).
    return name.toUtf8();
}

// Builds the parameter block with the client's XpbBuilder. Role and character set are added only
// when they are set. forCreate, which only createDatabase passes, adds the page size and the NONE
// database character set.
QByteArray Connection::dpb(bool forCreate, int pageSize) const
{
    Status status;
    Firebird::IXpbBuilder *builder = util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    builder->insertString(&status, isc_dpb_user_name, m_user.toUtf8().constData());
    builder->insertString(&status, isc_dpb_password, m_password.toUtf8().constData());
    if (!m_role.isEmpty())
        builder->insertString(&status, isc_dpb_sql_role_name, m_role.toUtf8().constData());
    if (!m_characterSet.isEmpty())
        builder->insertString(&status, isc_dpb_lc_ctype, m_characterSet.toUtf8().constData());
    // Dialect 3 matches the SQL_DIALECT_V6 that execute() passes.
    builder->insertInt(&status, isc_dpb_sql_dialect, 3);
    builder->insertTag(&status, isc_dpb_utf8_filename);
    // A host that does not answer is reported within seconds, not after the system's TCP timeout.
    builder->insertInt(&status, isc_dpb_connect_timeout, kConnectTimeoutSeconds);
    if (forCreate) {
        builder->insertInt(&status, isc_dpb_page_size, pageSize);
        builder->insertString(&status, isc_dpb_set_db_charset, "NONE");
    }
    // The builder owns its buffer until dispose(), so the bytes are copied out first.
    QByteArray bytes(reinterpret_cast<const char *>(builder->getBuffer(&status)),
                     int(builder->getBufferLength(&status)));
    builder->dispose();
    return bytes;
}

void Connection::connect()
{
    // When already attached this returns at once, so ensureTransaction() can call it every time.
    if (m_attachment)
        return;
    // A blank or whitespace-only name is refused with our own message before the engine is asked.
    if (m_databaseName.trimmed().isEmpty())
        throw Error(QStringLiteral("Veritabanı adı belirtilmemiş; bağlantı kurulamaz. Programın klasöründeki "
                                   "Database.txt dosyasının ilk satırına veritabanının yolunu yazın."));
    Status status;
    const QByteArray params = dpb(false);
    // Every attach error is rewritten by connectFailure into one Turkish sentence; the engine's
    // text moves to the details.
    try {
        m_attachment = provider()->attachDatabase(&status, encodedName(m_databaseName).constData(), unsigned(params.size()),
                                                  reinterpret_cast<const unsigned char *>(params.constData()));
    } catch (const Error &error) {
        throw Error::connectFailure(error);
    }
}

void Connection::disconnect()
{
    // The order matters: statements are released first, then an open transaction is committed, and
    // only then does the detach run. A failed commit releases the transaction object, so the
    // detach still runs.
    if (!m_attachment)
        return;
    for (Statement *statement : m_statements)
        statement->release();
    m_statements.clear();
    Status status;
    if (m_transaction) {
        try {
            commit();
        } catch (const Error &) {
            m_transaction->release();
            m_transaction = nullptr;
        }
    }
    // m_attachment is cleared before the detach. If the detach throws, the connection already
    // counts as closed and the destructor does not try again; the interface is released instead.
    Firebird::IAttachment *attachment = m_attachment;
    m_attachment = nullptr;
    try {
        attachment->detach(&status);
    } catch (const Error &) {
        attachment->release();
        throw;
    }
}

void Connection::dropDatabase()
{
    connect();
    // Unlike disconnect(), an open transaction is rolled back here, not committed, before the file
    // is dropped.
    for (Statement *statement : m_statements)
        statement->release();
    m_statements.clear();
    if (m_transaction) {
        Status status;
        m_transaction->rollback(&status);
        m_transaction = nullptr;
    }
    Status status;
    // Dropped, the attachment is gone; refused, it stays and is closed as usual.
    m_attachment->dropDatabase(&status);
    m_attachment = nullptr;
}

void Connection::startTransaction()
{
    // Only one transaction exists, so a second call keeps the current one.
    if (m_transaction)
        return;
    if (!m_attachment)
        throw Error(QStringLiteral("Veritabanı bağlantısı yok."));
    Status status;
    Firebird::IXpbBuilder *tpb = util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0);
    // Read committed with record versions reads the latest committed row without waiting on
    // writers. With nowait, a conflicting update fails at once, and isLockConflict() recognises
    // that failure.
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    tpb->insertTag(&status, isc_tpb_nowait);
    tpb->insertTag(&status, isc_tpb_write);
    m_transaction = m_attachment->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    tpb->dispose();
}

// Each step returns at once when it has already been done, so after the first call this costs
// nothing.
void Connection::ensureTransaction()
{
    connect();
    startTransaction();
}

// Commits the work but keeps the same transaction, so m_transaction and open cursors stay valid.
// Unlike commit(), this throws when no transaction is open.
void Connection::commitRetaining()
{
    if (!m_transaction)
        throw Error(QStringLiteral("Açık bir işlem (transaction) yok."));
    Status status;
    m_transaction->commitRetaining(&status);
}

void Connection::rollbackRetaining()
{
    if (!m_transaction)
        throw Error(QStringLiteral("Açık bir işlem (transaction) yok."));
    Status status;
    m_transaction->rollbackRetaining(&status);
}

void Connection::commit()
{
    // Without a transaction this does nothing. Afterwards m_transaction is null, and the next
    // ensureTransaction() starts a fresh one.
    if (!m_transaction)
        return;
    // Cursors belong to the transaction; they end with it.
    for (Statement *statement : m_statements)
        statement->closeCursor();
    Status status;
    m_transaction->commit(&status);
    m_transaction = nullptr;
}

// Called from another thread, such as the Deadline watcher. fb_cancel_raise stops the call running
// on this attachment at that moment.
bool Connection::cancelOperation()
{
    if (!m_attachment)
        return false;
    Status status;
    try {
        m_attachment->cancelOperation(&status, fb_cancel_raise);
        return true;
    } catch (const Error &) {
        // Nothing running at this moment ("nothing to cancel"): the caller tries again if need be.
        return false;
    }
}

void Connection::clearCancel()
{
    if (!m_attachment)
        return;
    // Disabling drops a pending request; enabling makes the next one possible again.
    Status status;
    // Each step ignores its own failure, so enable still runs when disable is refused.
    try {
        m_attachment->cancelOperation(&status, fb_cancel_disable);
    } catch (const Error &) {
    }
    try {
        m_attachment->cancelOperation(&status, fb_cancel_enable);
    } catch (const Error &) {
    }
}

QByteArray Connection::readBlob(const ISC_QUAD &id)
{
    ensureTransaction();
    Status status;
    // openBlob takes a non-const id, so the caller's id is copied.
    ISC_QUAD blobId = id;
    Firebird::IBlob *blob = m_attachment->openBlob(&status, m_transaction, &blobId, 0, nullptr);
    QByteArray bytes;
    char segment[32768];
    try {
        // Reads in segments of up to 32 KB. RESULT_SEGMENT means only part of a segment fit, so it
        // appends just like RESULT_OK; any other result ends the loop.
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, sizeof segment, segment, &got);
            if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT)
                bytes.append(segment, int(got));
            else
                break;
        }
        blob->close(&status);
    } catch (const Error &) {
        blob->release();
        throw;
    }
    return bytes;
}

ISC_QUAD Connection::writeBlob(const QByteArray &bytes)
{
    ensureTransaction();
    Status status;
    ISC_QUAD id {};
    Firebird::IBlob *blob = m_attachment->createBlob(&status, m_transaction, &id, 0, nullptr);
    try {
        // The bytes go out in 32 KB pieces: 70000 bytes are sent as 32768, 32768 and 4464. An
        // empty array writes no segment and still returns the id that createBlob filled.
        constexpr int kSegment = 32768;
        for (int pos = 0; pos < bytes.size(); pos += kSegment) {
            const int size = std::min(kSegment, int(bytes.size()) - pos);
            blob->putSegment(&status, unsigned(size), bytes.constData() + pos);
        }
        blob->close(&status);
    } catch (const Error &) {
        blob->release();
        throw;
    }
    return id;
}

qint64 Connection::nextGeneratorValue(const QString &generator)
{
    // The generator name goes into the SQL text itself. Each name's statement is prepared once and
    // kept in m_generatorStatements.
    std::unique_ptr<Statement> &statement = m_generatorStatements[generator];
    if (!statement)
        statement = std::make_unique<Statement>(this, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator));
    statement->open();
    const bool fetched = statement->fetch();
    const qint64 value = fetched ? statement->value(0).toLongLong() : 0;
    // The cursor is closed before the check, so a missing row still leaves the statement ready for
    // the next call.
    statement->closeCursor();
    if (!fetched)
        throw Error(QStringLiteral("%1 sayacından değer alınamadı.").arg(generator));
    return value;
}

void Connection::execute(const QString &sql)
{
    ensureTransaction();
    Status status;
    // The SQL is encoded to code page 1254, so a character that 1254 lacks throws, naming the
    // field "SQL", before anything reaches the server.
    const QByteArray bytes = cp1254::encode(sql, QStringLiteral("SQL"));
    m_attachment->execute(&status, m_transaction, unsigned(bytes.size()), bytes.constData(), SQL_DIALECT_V6,
                          nullptr, nullptr, nullptr, nullptr);
}

bool Connection::hasTable(const QString &name)
{
    ensureTransaction();
    // The name is compared exactly as given, so callers pass it in capitals, the way the catalog
    // stores it.
    Statement find(this, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    find.setParameter(QStringLiteral("NAME"), name);
    find.open();
    return find.fetch() && find.value(0).toInt() > 0;
}

void Connection::createDatabase(const QString &path, int pageSize)
{
    // A temporary Connection only supplies the parameter block with the default server
    // credentials; it never attaches.
    Connection owner;
    Status status;
    const QByteArray params = owner.dpb(true, pageSize);
    Firebird::IAttachment *attachment = nullptr;
    try {
        attachment = provider()->createDatabase(&status, encodedName(path).constData(), unsigned(params.size()),
                                                reinterpret_cast<const unsigned char *>(params.constData()));
    } catch (const Error &error) {
        // Said as an attach is: a refused login, a folder the server does not allow, no rights.
        throw Error::connectFailure(error);
    }
    // The new database is detached at once, so callers must connect to it afresh.
    attachment->detach(&status);
}

}
