#pragma once

#include <fb/backup.h>

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The progress of a backup or a restore: the engine's own lines as they come, a busy bar, and
// "İptal". The job runs in the window's thread; the window stays responsive between lines.
class BackupWindow : public QDialog
{
    Q_OBJECT

public:
    using Job = std::function<fb::BackupService::Outcome(const fb::BackupService::Progress &)>;

    BackupWindow(QWidget *parent, const QString &title, const QString &what);
    // Shows the window, runs the job and closes; Cancelled when the user stopped it.
    fb::BackupService::Outcome run(const Job &job);

    QLabel *whatLabel;
    QProgressBar *bar;
    QPlainTextEdit *log;
    QPushButton *cancelButton;

protected:
    void reject() override;

private:
    bool m_cancelled = false;
};

// "Yedekle": the open book to a backup file the user names (on a server book, a path on the server).
void backupOpenBook(QWidget *parent);
// "Geri Yükle": a backup file to a new book, checked by opening it; then offers to make it the
// book Database.txt names.
void restoreBook(QWidget *parent);
