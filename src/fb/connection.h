#pragma once

#include <firebird/Interface.h>

#include <QByteArray>
#include <QSet>
#include <QString>

#include <map>
#include <memory>

namespace fb {

class Statement;

// Seconds an attach waits for a host that does not answer.
constexpr int kConnectTimeoutSeconds = 10;

// One attachment and the one transaction of the program: read committed, record versions, no wait.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    void setCredentials(const QString &user, const QString &password);
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The attachment's character set (lc_ctype); none by default, the book's bytes as they are.
    void setCharacterSet(const QString &name) { m_characterSet = name; }
    // The SQL role the attachment asks for; one the login does not hold is ignored by the server.
    void setRole(const QString &role) { m_role = role; }
    QString role() const { return m_role; }

    void connect();
    // Commits an open transaction first, as closing the program does.
    void disconnect();
    bool isConnected() const { return m_attachment != nullptr; }
    // Connects when needed and deletes the database file; nothing of it may be in use.
    void dropDatabase();

    void startTransaction();
    bool inTransaction() const { return m_transaction != nullptr; }
    void commitRetaining();
    void rollbackRetaining();
    void commit();

    // Connects and starts the transaction when they are missing, as opening a dataset does.
    void ensureTransaction();

    // Stops what another thread runs on this attachment now: that call fails as cancelled. False
    // when no call was under way at that moment (the engine keeps no request for the next one).
    // Once that thread is done, clearCancel() drops a stop that came as it finished.
    bool cancelOperation();
    void clearCancel();

    QByteArray readBlob(const ISC_QUAD &id);
    ISC_QUAD writeBlob(const QByteArray &bytes);
    qint64 nextGeneratorValue(const QString &generator);
    // Runs one statement without result, for schema scripts and one-off updates.
    void execute(const QString &sql);
    // Whether the book has a table (or view) of this name, in capitals: tables added by an upgrade
    // are missing from older books and from books other programs made.
    bool hasTable(const QString &name);

    Firebird::IAttachment *attachment() const { return m_attachment; }
    Firebird::ITransaction *transaction() const { return m_transaction; }

    // Makes a new empty database file (dialect 3, character set NONE) and leaves it detached.
    static void createDatabase(const QString &path, int pageSize = 8192);
    // The name the client library expects: local paths as they stand, others through 1254 bytes.
    static QByteArray encodedName(const QString &name);

private:
    friend class Statement;
    void registerStatement(Statement *statement) { m_statements.insert(statement); }
    void unregisterStatement(Statement *statement) { m_statements.remove(statement); }
    QByteArray dpb(bool forCreate, int pageSize = 0) const;

    QString m_databaseName;
    QString m_user;
    QString m_password;
    QString m_role;
    QString m_characterSet;
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    QSet<Statement *> m_statements;
    // Each generator's select stays prepared: a new key is one round trip to a server, not three.
    std::map<QString, std::unique_ptr<Statement>> m_generatorStatements;
};

}

namespace fb {

// The program's one transaction, as the windows address it.
class Transaction
{
public:
    explicit Transaction(Connection *connection)
        : m_connection(connection)
    {
    }

    void start() { m_connection->startTransaction(); }
    bool isActive() const { return m_connection->inTransaction(); }
    void commitRetaining() { m_connection->commitRetaining(); }
    void rollbackRetaining() { m_connection->rollbackRetaining(); }

private:
    Connection *m_connection;
};

}
