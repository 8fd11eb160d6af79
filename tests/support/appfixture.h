#pragma once

#include "scripteddialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace testing {

// A program just past its login: the data module on a fresh database in a temporary folder
// (which stands for the executable's folder), the transaction started, AYAR, KULLANICI and NUM
// open, and every dialog answered by a script.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();

    QString folder() const { return m_dir.path(); }
    QString databasePath() const { return m_db; }
    ScriptedDialogs &dialogs() { return *m_dialogs; }

    // Statements run by another connection and committed at once.
    void exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;
    int addAccount(const QString &code, const QString &name) const;
    int addVoucher(int account, double debit, double credit, const QString &date = QStringLiteral("2026-01-01")) const;

private:
    QTemporaryDir m_dir;
    QString m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

}
