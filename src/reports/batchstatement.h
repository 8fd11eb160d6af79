#pragma once

#include "statement.h"

#include <QStringList>

#include <functional>

class QWidget;

// Statements of every account in the account list (its current search), for one period.
struct BatchOptions
{
    StatementPeriod period;
    // One PDF, each account from a new page with its own page numbers; else a PDF per account.
    bool onePdf = true;
    // Accounts with no voucher in the period are left out.
    bool skipQuiet = false;
};

// The window that asks for the period and the options.
bool askBatchOptions(QWidget *parent, BatchOptions &options);

// Writes the statements to target (a PDF file, or a folder for one PDF per account, named by
// account code and name). Files already in the folder are overwritten or skipped as the user
// answers, or nothing is written; each file replaces the old one only once it is whole. A
// progress bar can cancel; the accounts' current row is kept.
// Returns how many statements were written; -1 when cancelled: the files this run made are gone
// then, and every file that was there before is as it was or wholly replaced.
int writeBatchStatements(QWidget *parent, StatementSource &source, const BatchOptions &options, const QString &target,
                         int *skippedExisting = nullptr);

// Documents of every account in the account list, one after another: one PDF, each account's
// from a new page with its own page numbers, or a PDF per account in a folder.
struct BatchDocuments
{
    QString title;     // of the one PDF, and of the progress window
    QString progress;  // "Ekstreler hazırlanıyor…"
    QString noun;      // "ekstre": what the question about existing files counts
    bool onePdf = true;
    // The file of an account's own PDF, from its code and name.
    std::function<QString(const QString &code, const QString &name)> fileName;
    // Whether an account (a row of the list, not yet current) gets a document at all; none: all.
    std::function<bool(int row)> wanted;
    // Loads dm->Report for the current account; false leaves it out.
    std::function<bool()> prepare;
};
// Writes them to target as writeBatchStatements says.
int writeBatch(QWidget *parent, const BatchDocuments &documents, const QString &target, int *skippedExisting = nullptr);

// Balance confirmation letters at date for the list's accounts whose balance then is not closed,
// written as writeBatchStatements writes statements; templatePath as prepareLetter takes it.
int writeBatchLetters(QWidget *parent, const QDate &date, bool onePdf, const QString &target, int *skippedExisting = nullptr,
                      const QString &templatePath = {});

// "C12 Şahin Yapı / Tic." -> "C12 Şahin Yapı _ Tic..pdf": what a file name cannot hold is replaced.
QString statementFileName(const QString &code, const QString &name);
// The names made unique, in order, regardless of letter case: a second "C1 Ali.pdf" becomes
// "C1 Ali (2).pdf".
QStringList uniqueFileNames(const QStringList &names);
