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
    std::optional<QString> fileName(QWidget *, bool, const QString &caption, const QString &, const QString &) override
    {
        shown << caption;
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
    void error(QWidget *, const QString &text) override
    {
        shown << text;
        errors << text;
    }

    QStringList shown;
    QStringList errors;
    QList<bool> answers;
    QStringList inputs;
    QStringList fileNames;
};

}
