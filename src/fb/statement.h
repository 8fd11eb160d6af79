#pragma once

#include "client.h"
#include "message.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fb {

class Connection;

// Rewrites :NAME parameters to positional ones; names are kept in order of appearance.
struct ParsedSql
{
    QString sql;
    QStringList parameterNames;
};
ParsedSql parseNamedParameters(const QString &sql);

// A prepared statement with named parameters. Prepared at construction, in the connection's
// transaction (connecting and starting it when needed).
class Statement
{
public:
    Statement(Connection *connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    QString sql() const { return m_sql; }
    bool isSelect() const { return m_isSelect; }

    const QStringList &parameterNames() const { return m_parameterNames; }
    bool hasParameter(const QString &name) const;
    // Sets every occurrence of the parameter; a QByteArray for a blob parameter is written as a new blob.
    void setParameter(const QString &name, const QVariant &value);
    void setParameter(int index, const QVariant &value);
    const MessageLayout &input() const { return m_input; }
    char *inputBuffer() { return m_inBuffer.data(); }

    // Runs a statement without a cursor; a singleton select fills the output buffer.
    void execute();
    void open();
    bool fetch();
    void closeCursor();
    bool isOpen() const { return m_cursor != nullptr; }

    const MessageLayout &output() const { return m_output; }
    const char *outputBuffer() const { return m_outBuffer.constData(); }
    QVariant value(int column) const;
    qint64 affectedRows();
    // The engine's plan, to check which indexes a statement uses.
    QString plan();

    Connection *connection() const { return m_connection; }

private:
    friend class Connection;
    void release();
    void ensurePrepared();

    Connection *m_connection;
    QString m_sql;
    QStringList m_parameterNames;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IMessageMetadata *m_inMeta = nullptr;
    Firebird::IMessageMetadata *m_outMeta = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    MessageLayout m_input;
    MessageLayout m_output;
    QByteArray m_inBuffer;
    QByteArray m_outBuffer;
    bool m_isSelect = false;
    Status m_fetchStatus;  // one per statement: fetching is the hot path
};

}
