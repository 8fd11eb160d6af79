/*
 * Manages a book's program users and passwords, and the office members who reach it through a
 * server login and the role. A book without the VELKORA_GIRIS procedure keeps plain passwords in
 * KULLANICI.SIFRE. A book with it works through its procedures, and keeps salted PBKDF2 digests
 * when VELKORA_PAROLA_KARMA reports 1. Each password function first asks hasLoginProcedures and
 * branches on the answer. Server login changes go through a separate attachment that commits on
 * its own. Grants and user rows use the caller's transaction: committed with retaining by
 * commitOrUndo, or left for the caller to commit.
 */
#include "office.h"

#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>

namespace office {
namespace {

// Runs a count with one :N parameter; false when no row comes back or the first column is 0.
bool exists(fb::Connection &connection, const QString &sql, const QString &name)
{
    fb::Statement find(&connection, sql);
    find.setParameter(QStringLiteral("N"), name);
    find.open();
    return find.fetch() && find.value(0).toInt() > 0;
}

QString newSalt()
{
    // 16 random bytes from the system generator, filled as four 32-bit words, returned as 32 hex
    // characters.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    return QString::fromLatin1(salt.toHex());
}

// A member's name as the server keeps a login (capitals), quoted: "ADMIN" is a keyword.
QString loginName(const QString &name)
{
    // For example "ali" becomes "ALI" in double quotes.
    return u'"' + name.toUpper() + u'"';
}

// A password as an SQL literal; refused when the Turkish code page cannot hold it.
QString passwordLiteral(const QString &password)
{
    // The encode call is made only for its check and its result is discarded; quotes are then
    // doubled, so a'b becomes 'a''b'.
    fb::cp1254::encode(password, QStringLiteral("Şifre"));
    return u'\'' + QString(password).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Logins are changed through a second attachment as the same login, with a short transaction of
// its own: the caller's long one may have read the server's logins before, and would then
// conflict with a login changed since. The attachment declares its character set, so that the
// server keeps a password as the client library sends it at login (UTF-8); through one without,
// a password with Turkish letters would never match.
void onLogins(const fb::Connection &like, const std::function<void(fb::Connection &)> &work)
{
    // The side attachment copies the database, credentials and role of like; if work throws, the
    // exception leaves before commit, so this function commits nothing for it.
    fb::Connection side;
    side.setDatabaseName(like.databaseName());
    side.setCredentials(like.user(), like.password());
    side.setRole(like.role());
    side.setCharacterSet(QStringLiteral("WIN1254"));
    side.ensureTransaction();
    work(side);
    side.commit();
    side.disconnect();
}

void runUserStatement(const fb::Connection &like, const QString &sql)
{
    onLogins(like, [&](fb::Connection &side) { side.execute(sql); });
}

std::optional<int> userId(fb::Connection &connection, const QString &name)
{
    // The lowest ID with that exact name; nothing when there is none.
    fb::Statement find(&connection, QStringLiteral("SELECT FIRST 1 ID FROM KULLANICI WHERE KULLANICI = :N ORDER BY ID"));
    find.setParameter(QStringLiteral("N"), name);
    find.open();
    if (!find.fetch())
        return std::nullopt;
    return find.value(0).toInt();
}

// Whether the book has the login procedures and the role (an upgraded book).
bool hasLoginProcedures(fb::Connection &connection)
{
    // Decided by VELKORA_GIRIS alone in RDB$PROCEDURES, inside the connection's transaction.
    connection.ensureTransaction();
    return exists(connection, QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N"),
                  QStringLiteral("VELKORA_GIRIS"));
}

// Asked only of a book that has the procedures.
bool digestsKept(fb::Connection &connection)
{
    fb::Statement kept(&connection, QStringLiteral("SELECT KARMA FROM VELKORA_PAROLA_KARMA"));
    kept.open();
    // True only when the first row's KARMA is 1; no row or any other value means plain passwords.
    return kept.fetch() && kept.value(0).toInt() == 1;
}

// Retaining keeps the transaction open for the caller's later statements; any exception rolls back
// the work's writes and is rethrown unchanged.
void commitOrUndo(fb::Connection &connection, const std::function<void()> &work)
{
    connection.ensureTransaction();
    try {
        work();
        connection.commitRetaining();
    } catch (...) {
        connection.rollbackRetaining();
        throw;
    }
}

}

QString digestOf(const QString &password, const QString &saltHex, int rounds)
{
    // PBKDF2 with HMAC-SHA256 over the UTF-8 password and the hex-decoded salt, 32 bytes out, so
    // 64 hex characters; a salt from newSalt gives 16 salt bytes. The same inputs always give the
    // same digest, which is how checkPassword compares.
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                                  QByteArray::fromHex(saltHex.toLatin1()), rounds, 32)
                                   .toHex());
}

bool isMember(fb::Connection &connection)
{
    connection.ensureTransaction();
    fb::Statement role(&connection, QStringLiteral("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE"));
    role.open();
    // The trimmed CURRENT_ROLE must equal kRole exactly; no row means not a member.
    return role.fetch() && role.value(0).toString() == kRole;
}

std::optional<int> checkPassword(fb::Connection &connection, const QString &name, const QString &password)
{
    connection.ensureTransaction();
    // Plain book: the lowest-ID user of that name and a straight string comparison with SIFRE.
    if (!hasLoginProcedures(connection)) {
        fb::Statement plain(&connection, QStringLiteral(
            "SELECT FIRST 1 ID, SIFRE FROM KULLANICI WHERE KULLANICI = :N ORDER BY ID"));
        plain.setParameter(QStringLiteral("N"), name);
        plain.open();
        if (!plain.fetch() || plain.value(1).toString() != password)
            return std::nullopt;
        return plain.value(0).toInt();
    }
    QString given = password;
    fb::Statement salt(&connection, QStringLiteral("SELECT TUZ, TEKRAR FROM VELKORA_GIRIS_TUZU(:N)"));
    salt.setParameter(QStringLiteral("N"), name);
    salt.open();
    // With a salt row the given password is replaced by its digest using the stored rounds;
    // without one it goes to VELKORA_GIRIS as typed.
    if (salt.fetch())
        given = digestOf(password, salt.value(0).toString(), salt.value(1).toInt());
    // The salt cursor is closed before the check statement opens on the same connection.
    salt.closeCursor();
    fb::Statement check(&connection, QStringLiteral("SELECT ID FROM VELKORA_GIRIS(:N, :S)"));
    check.setParameter(QStringLiteral("N"), name);
    check.setParameter(QStringLiteral("S"), given);
    check.open();
    if (!check.fetch())
        return std::nullopt;
    return check.value(0).toInt();
}

bool keepsDigests(fb::Connection &connection)
{
    // The order matters: VELKORA_PAROLA_KARMA is only read once the procedures are known to exist.
    return hasLoginProcedures(connection) && digestsKept(connection);
}

void setPassword(fb::Connection &connection, int userId, const QString &password)
{
    connection.ensureTransaction();
    if (!hasLoginProcedures(connection)) {
        fb::Statement plain(&connection, QStringLiteral("UPDATE KULLANICI SET SIFRE = :S WHERE ID = :I"));
        plain.setParameter(QStringLiteral("S"), password);
        plain.setParameter(QStringLiteral("I"), userId);
        plain.execute();
        return;
    }
    fb::Statement write(&connection, QStringLiteral("EXECUTE PROCEDURE VELKORA_PAROLA_YAZ(:I, :S, :T, :O, :R)"));
    write.setParameter(QStringLiteral("I"), userId);
    // Digest book: an empty S, a fresh salt, its digest and kDigestRounds; a plain book sends the
    // password in S and nulls for the rest.
    if (digestsKept(connection)) {
        const QString salt = newSalt();
        write.setParameter(QStringLiteral("S"), QString());
        write.setParameter(QStringLiteral("T"), salt);
        write.setParameter(QStringLiteral("O"), digestOf(password, salt, kDigestRounds));
        write.setParameter(QStringLiteral("R"), kDigestRounds);
    } else {
        write.setParameter(QStringLiteral("S"), password);
        write.setParameter(QStringLiteral("T"), QVariant());
        write.setParameter(QStringLiteral("O"), QVariant());
        write.setParameter(QStringLiteral("R"), QVariant());
    }
    write.execute();
}

int convertPasswords(fb::Connection &connection)
{
    if (!hasLoginProcedures(connection))
        throw fb::Error(QStringLiteral("Bu veritabanında şifre yordamları yok: önce --upgrade çalıştırın."));
    int converted = 0;
    commitOrUndo(connection, [&] {
        // Only users with no KULLANICI_PAROLA row are taken, so a second run converts 0.
        fb::Statement plain(&connection, QStringLiteral(
            "SELECT K.ID, K.SIFRE FROM KULLANICI K WHERE NOT EXISTS "
            "(SELECT 1 FROM KULLANICI_PAROLA P WHERE P.KULLANICI_ID = K.ID)"));
        plain.open();
        QList<std::pair<int, QString>> users;
        while (plain.fetch())
            users.append({plain.value(0).toInt(), plain.value(1).toString()});
        // All rows are read into memory and the cursor closed before any write.
        plain.closeCursor();
        // SIFRE is passed as '' for each user, so the plain value is emptied as its digest is
        // written.
        fb::Statement write(&connection, QStringLiteral("EXECUTE PROCEDURE VELKORA_PAROLA_YAZ(:I, '', :T, :O, :R)"));
        for (const auto &[id, password] : users) {
            const QString salt = newSalt();
            write.setParameter(QStringLiteral("I"), id);
            write.setParameter(QStringLiteral("T"), salt);
            write.setParameter(QStringLiteral("O"), digestOf(password, salt, kDigestRounds));
            write.setParameter(QStringLiteral("R"), kDigestRounds);
            write.execute();
        }
        // Set only inside the work, so a thrown error leaves nothing to return.
        converted = int(users.size());
    });
    return converted;
}

QString memberNameProblem(const QString &name)
{
    // ASCII letters, digits and "_", a letter first, 1 to 20 characters in all: "ali_2" passes,
    // "Şule", "2ali" and a 21-character name fail.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$"));
    if (valid.match(name).hasMatch())
        return {};
    return QStringLiteral("Üye adı \"%1\" kullanılamaz: bir harfle başlamalı, yalnızca İngiliz alfabesinin harflerini "
                          "(Türkçe harfler olmadan), rakamları ve \"_\" içermeli, en çok 20 karakter olmalı.")
        .arg(name);
}

void addMember(fb::Connection &admin, const QString &name, const QString &password)
{
    if (const QString problem = memberNameProblem(name); !problem.isEmpty())
        throw fb::Error(problem);
    // The book must have the procedures and keep digests before a login is made.
    if (!hasLoginProcedures(admin))
        throw fb::Error(QStringLiteral("Bu veritabanında üyelerin rolü yok: önce --upgrade çalıştırın."));
    if (!digestsKept(admin))
        throw fb::Error(QStringLiteral("Bu veritabanında şifreler açık tutuluyor; üyeler onları okuyabilirdi. Önce "
                                       "--convert-passwords çalıştırın."));
    // CREATE OR ALTER makes the login or resets its password. It is committed on the side
    // attachment before the grant, so a later failure undoes only the grant and the user row.
    runUserStatement(admin, QStringLiteral("CREATE OR ALTER USER ") + loginName(name)
                                + QStringLiteral(" PASSWORD ") + passwordLiteral(password) + QStringLiteral(" USING PLUGIN Srp"));
    commitOrUndo(admin, [&] {
        admin.execute(QStringLiteral("GRANT %1 TO USER %2").arg(kRole, loginName(name)));
        // An existing program user gets the new password; otherwise addUser checks the name and
        // inserts it.
        if (const std::optional<int> id = userId(admin, name))
            setPassword(admin, *id, password);
        else
            addUser(admin, name, password);
    });
}

void removeMember(fb::Connection &admin, const QString &name, bool dropLogin)
{
    if (const QString problem = memberNameProblem(name); !problem.isEmpty())
        throw fb::Error(problem);
    // removeUser refuses the book's last user by throwing, which rolls back the whole block.
    commitOrUndo(admin, [&] {
        // The administrator is no program user: nobody's own removal.
        if (const std::optional<int> id = userId(admin, name))
            removeUser(admin, *id, 0);
        // The revoke is issued only when RDB$USER_PRIVILEGES shows a membership ('M') of kRole for
        // the upper-cased name.
        const bool granted = exists(admin, QStringLiteral(
            "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = UPPER(:N) AND RDB$PRIVILEGE = 'M' "
            "AND RDB$RELATION_NAME = '%1'").arg(kRole), name);
        if (granted)
            admin.execute(QStringLiteral("REVOKE %1 FROM USER %2").arg(kRole, loginName(name)));
    });
    if (dropLogin) {
        // The login is dropped after the book's changes commit, and only when SEC$USERS still
        // lists it.
        onLogins(admin, [&](fb::Connection &side) {
            if (exists(side, QStringLiteral("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = UPPER(:N)"), name))
                side.execute(QStringLiteral("DROP USER %1 USING PLUGIN Srp").arg(loginName(name)));
        });
    }
}

QList<User> users(fb::Connection &connection)
{
    connection.ensureTransaction();
    // Every program user, in ascending ID.
    fb::Statement all(&connection, QStringLiteral("SELECT ID, KULLANICI FROM KULLANICI ORDER BY ID"));
    all.open();
    QList<User> found;
    while (all.fetch())
        found.append({all.value(0).toInt(), all.value(1).toString()});
    return found;
}

QString userNameProblem(fb::Connection &connection, const QString &name, int exceptId)
{
    // Checked in order: blank, more than 20 characters, blanks at an end, then a name another user
    // already has. For example " ali" gets the third message.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Kullanıcı adı boş olamaz.");
    if (name.size() > 20)
        return QStringLiteral("Kullanıcı adı en çok 20 karakter olabilir.");
    if (name.trimmed() != name)
        return QStringLiteral("Kullanıcı adı boşlukla başlayıp bitemez.");
    // The comparison is exact and case-sensitive; addUser passes the default exceptId of 0.
    for (const User &user : users(connection)) {
        if (user.id != exceptId && user.name == name)
            return QStringLiteral("\"%1\" adlı bir kullanıcı zaten var.").arg(name);
    }
    return {};
}

int addUser(fb::Connection &connection, const QString &name, const QString &password)
{
    if (const QString problem = userNameProblem(connection, name); !problem.isEmpty())
        throw fb::Error(problem);
    // The next ID is the highest plus one: IDs 1, 2, 5 give 6, and an empty table gives 1.
    fb::Statement next(&connection, QStringLiteral("SELECT COALESCE(MAX(ID), 0) + 1 FROM KULLANICI"));
    next.open();
    next.fetch();
    const int id = next.value(0).toInt();
    next.closeCursor();
    // SIFRE starts empty; setPassword then stores the password in the way the book keeps them.
    fb::Statement add(&connection, QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (:I, :N, '')"));
    add.setParameter(QStringLiteral("I"), id);
    add.setParameter(QStringLiteral("N"), name);
    add.execute();
    setPassword(connection, id, password);
    return id;
}

void renameUser(fb::Connection &connection, int id, const QString &name)
{
    if (const QString problem = userNameProblem(connection, name, id); !problem.isEmpty())
        throw fb::Error(problem);
    fb::Statement rename(&connection, QStringLiteral("UPDATE KULLANICI SET KULLANICI = :N WHERE ID = :I"));
    rename.setParameter(QStringLiteral("N"), name);
    rename.setParameter(QStringLiteral("I"), id);
    rename.execute();
}

void removeUser(fb::Connection &connection, int id, int currentUserId)
{
    // With currentUserId 0, as removeMember passes, only a user with ID 0 would be refused here.
    if (id == currentUserId)
        throw fb::Error(QStringLiteral("Kendi kullanıcınızı silemezsiniz."));
    // Counts every user, so removing the second-to-last still succeeds; an unknown ID deletes
    // nothing.
    if (users(connection).size() <= 1)
        throw fb::Error(QStringLiteral("Son kullanıcı silinemez."));
    fb::Statement remove(&connection, QStringLiteral("DELETE FROM KULLANICI WHERE ID = :I"));
    remove.setParameter(QStringLiteral("I"), id);
    remove.execute();
}

void changeOwnLoginPassword(fb::Connection &connection, const QString &password)
{
    // The statement runs on a side attachment logged in with the old password.
    runUserStatement(connection, QStringLiteral("ALTER CURRENT USER SET PASSWORD ") + passwordLiteral(password));
    // The next attach (after a lost connection) uses the new one.
    connection.setCredentials(connection.user(), password);
}

}
