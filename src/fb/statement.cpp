/*
 * Prepares SQL with :NAME parameters and runs it through the connection's attachment and
 * transaction. parseNamedParameters rewrites the text to positional markers, so parameter index i
 * is both the i-th name and the i-th input column. ensurePrepared builds the input and output
 * layouts and buffers from the statement's metadata. Parameters go into the input buffer, and
 * execute or open hands both buffers to the engine. fetch, or a singleton execute, leaves a row in
 * the output buffer for value(); release drops every handle until the next call prepares again.
 */
#include "statement.h"

#include "client.h"
#include "codec.h"
#include "connection.h"
#include "error.h"

namespace fb {

// Example: "WHERE A = :id OR B = :Id" becomes "WHERE A = ? OR B = ?" with names ID, ID; a colon
// not followed by a letter, digit, _ or $ stays as it is.
ParsedSql parseNamedParameters(const QString &sql)
{
    ParsedSql parsed;
    parsed.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // Quoted text and identifiers pass unchanged; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            parsed.sql += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            parsed.sql += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            parsed.sql += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && isNameChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // Names are upper-cased, so :id and :ID are the same parameter, and a repeated name is
            // listed once for each place it appears.
            parsed.parameterNames.append(sql.mid(i + 1, j - i - 1).toUpper());
            parsed.sql += u'?';
            i = j;
        } else {
            parsed.sql += c;
            ++i;
        }
    }
    return parsed;
}

Statement::Statement(Connection *connection, const QString &sql)
    : m_connection(connection)
    , m_sql(sql)
{
    ensurePrepared();
}

Statement::~Statement()
{
    release();
    m_connection->unregisterStatement(this);
}

void Statement::ensurePrepared()
{
    // After release() the handle is null and this prepares again with fresh layouts and buffers,
    // so parameter values set before are lost.
    if (m_statement)
        return;
    m_connection->ensureTransaction();
    const ParsedSql parsed = parseNamedParameters(m_sql);
    m_parameterNames = parsed.parameterNames;
    const QByteArray text = cp1254::encode(parsed.sql, QStringLiteral("SQL"));
    Status status;
    m_statement = m_connection->attachment()->prepare(&status, m_connection->transaction(), unsigned(text.size()),
                                                      text.constData(), SQL_DIALECT_V6,
                                                      Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    m_connection->registerStatement(this);
    const unsigned type = m_statement->getType(&status);
    m_isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    m_inMeta = m_statement->getInputMetadata(&status);
    m_outMeta = m_statement->getOutputMetadata(&status);
    m_input = MessageLayout(m_inMeta);
    m_output = MessageLayout(m_outMeta);
    m_inBuffer = m_input.newBuffer();
    m_outBuffer = m_output.newBuffer();
}

void Statement::release()
{
    if (m_cursor) {
        m_cursor->release();
        m_cursor = nullptr;
    }
    if (m_inMeta) {
        m_inMeta->release();
        m_inMeta = nullptr;
    }
    if (m_outMeta) {
        m_outMeta->release();
        m_outMeta = nullptr;
    }
    if (m_statement) {
        m_statement->release();
        m_statement = nullptr;
    }
}

bool Statement::hasParameter(const QString &name) const
{
    return m_parameterNames.contains(name.toUpper());
}

void Statement::setParameter(const QString &name, const QVariant &value)
{
    const QString upper = name.toUpper();
    bool found = false;
    // A repeated :NAME gives several input columns, and each of them gets the value.
    for (int i = 0; i < m_parameterNames.size(); ++i) {
        if (m_parameterNames.at(i) == upper) {
            setParameter(i, value);
            found = true;
        }
    }
    if (!found)
        throw Error(QStringLiteral("Parametre bulunamadı: %1").arg(name));
}

void Statement::setParameter(int index, const QVariant &value)
{
    ensurePrepared();
    // Passed to setValue so that a refusal names the parameter.
    const QString name = m_parameterNames.value(index);
    if (m_input.column(index).kind == ValueKind::Blob) {
        // A null or invalid value makes the blob parameter NULL; any other value is turned to
        // bytes and written as a new blob whose id goes into the buffer.
        if (value.isNull() || !value.isValid())
            m_input.setNull(m_inBuffer.data(), index);
        else
            m_input.setBlobId(m_inBuffer.data(), index, m_connection->writeBlob(value.toByteArray()));
        return;
    }
    m_input.setValue(m_inBuffer.data(), index, value, name);
}

void Statement::execute()
{
    ensurePrepared();
    closeCursor();
    m_connection->ensureTransaction();
    Status status;
    // The output buffer is passed too, so a singleton select or a RETURNING clause leaves its row
    // there for value().
    m_statement->execute(&status, m_connection->transaction(), m_inMeta, m_inBuffer.data(), m_outMeta,
                         m_outBuffer.data());
}

void Statement::open()
{
    ensurePrepared();
    closeCursor();
    m_connection->ensureTransaction();
    Status status;
    m_cursor = m_statement->openCursor(&status, m_connection->transaction(), m_inMeta, m_inBuffer.data(), m_outMeta, 0);
}

bool Statement::fetch()
{
    if (!m_cursor)
        return false;
    // False both without an open cursor and once the rows run out; m_fetchStatus is reused rather
    // than building a Status per row.
    return m_cursor->fetchNext(&m_fetchStatus, m_outBuffer.data()) == Firebird::IStatus::RESULT_OK;
}

void Statement::closeCursor()
{
    if (!m_cursor)
        return;
    Firebird::IResultSet *cursor = m_cursor;
    // Cleared before closing so that, if close throws, the statement no longer refers to the
    // cursor.
    m_cursor = nullptr;
    Status status;
    try {
        // A successful close also releases the interface, so only the failure path calls release.
        cursor->close(&status);
    } catch (const Error &) {
        // A cursor of a finished transaction is gone already.
        cursor->release();
    }
}

QVariant Statement::value(int column) const
{
    if (m_output.column(column).kind == ValueKind::Blob) {
        if (m_output.isNull(m_outBuffer.constData(), column))
            return {};
        // For a blob column the caller gets the blob's bytes, read through the connection; a NULL
        // blob gives an invalid QVariant.
        return m_connection->readBlob(m_output.blobId(m_outBuffer.constData(), column));
    }
    return m_output.value(m_outBuffer.constData(), column);
}

QString Statement::plan()
{
    ensurePrepared();
    Status status;
    const char *text = m_statement->getPlan(&status, false);
    return text ? QString::fromLatin1(text).trimmed() : QString();
}

qint64 Statement::affectedRows()
{
    Status status;
    // Unlike the other calls this does not prepare first, so it needs a prepared statement.
    return qint64(m_statement->getAffectedRecords(&status));
}

}
