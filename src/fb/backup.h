#pragma once

#include <QString>

#include <functional>

namespace fb {

// A connection string split the way the client library reads it: "host:path" or "host/port:path"
// goes through a server, anything else (a path, "C:\…") is a file opened in-process.
struct DatabaseLocation
{
    QString server;  // empty: embedded
    QString path;    // as the engine that opens it sees it
    bool onServer() const { return !server.isEmpty(); }
};
DatabaseLocation locate(const QString &connectionString);

// Backup (.fbk) and restore through the engine's services, the way gbak does them, online and
// with the engine's own progress lines. On a server book both files are the server's: paths on
// the server's machine, written by the server's account.
class BackupService
{
public:
    // Gets every line the engine writes; returning false asks to stop.
    using Progress = std::function<bool(const QString &line)>;
    enum class Outcome { Done, Cancelled };

    // Writes the book named by connectionString to backupFile (a path where the book's engine runs).
    static Outcome backup(const QString &connectionString, const QString &backupFile, const Progress &progress);
    // Makes a new book at target (a connection string; never an existing file) from backupFile.
    static Outcome restore(const QString &backupFile, const QString &target, const Progress &progress);
    // The same for a book on this machine, run by helper (velkora-mkdb) in a process of its own:
    // the engine's restore can crash on a damaged backup, and then only the helper ends; it is told
    // as a damaged backup and nothing half-made is left.
    static Outcome restoreApart(const QString &helper, const QString &backupFile, const QString &target,
                                const Progress &progress);
};

}
