#pragma once

#include <ui/dialogs.h>

#include <QList>
#include <QStringList>

namespace testing {

// Records every text the program shows and answers questions from a script (default: Yes).
class ScriptedDialogs : public ui::Dialogs
{
public:
    ScriptedDialogs() { ui::setDialogs(this); }
    ~ScriptedDialogs() override { ui::setDialogs(nullptr); }

    void message(QWidget *, const QString &text) override { shown << text; }
    bool question(QWidget *, const QString &text, bool) override
    {
        shown << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void plainMessage(QWidget *, const QString &text) override { shown << text; }
    std::optional<QString> input(QWidget *, const QString &, const QString &prompt, const QString &) override
    {
        shown << prompt;
        if (inputs.isEmpty())
            return std::nullopt;
        return inputs.takeFirst();
    }
    // From the same script as input().
    std::optional<QString> password(QWidget *, const QString &, const QString &prompt) override
    {
        shown << prompt;
        if (inputs.isEmpty())
            return std::nullopt;
        return inputs.takeFirst();
    }
    int choice(QWidget *, const QString &text, const QStringList &) override
    {
        shown << text;
        return choices.isEmpty() ? -1 : choices.takeFirst();
    }
    std::optional<QString> fileName(QWidget *, bool, const QString &caption, const QString &, const QString &,
                                    bool confirmOverwrite) override
    {
        shown << caption;
        overwriteConfirmed << confirmOverwrite;
        if (fileNames.isEmpty())
            return std::nullopt;
        return fileNames.takeFirst();
    }
    std::optional<QString> directory(QWidget *, const QString &caption) override
    {
        shown << caption;
        if (fileNames.isEmpty())
            return std::nullopt;
        return fileNames.takeFirst();
    }
    void error(QWidget *, const QString &text, const QString &detail) override
    {
        shown << text;
        errors << text;
        details << detail;
    }

    QStringList shown;
    QStringList errors;
    QStringList details;
    QList<bool> answers;
    // Answers to choice(): the index of the button pressed; -1 (and the default) is Escape.
    QList<int> choices;
    QStringList inputs;
    QStringList fileNames;
    // For each file asked for: whether the dialog itself asks before overwriting.
    QList<bool> overwriteConfirmed;
};

}
