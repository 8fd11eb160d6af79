#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace ui {

// Every message, question and input of the program goes through here, so tests can answer them.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A message box with an empty title and an OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // Yes and No, no icon, empty title; true for Yes.
    virtual bool question(QWidget *parent, const QString &text, bool yesIsDefault = true) = 0;
    // A plain message dialog titled with the application's name.
    virtual void plainMessage(QWidget *parent, const QString &text) = 0;
    // A one-line input; nothing when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &caption, const QString &prompt,
                                         const QString &value) = 0;
    // A one-line input shown as dots; nothing when cancelled.
    virtual std::optional<QString> password(QWidget *parent, const QString &caption, const QString &prompt) = 0;
    // The buttons' texts in order; the index of the one pressed, -1 for Escape or the close box.
    virtual int choice(QWidget *parent, const QString &text, const QStringList &buttons) = 0;
    // A file to open or to save to; nothing when cancelled. filter as QFileDialog takes it.
    // confirmOverwrite false: the caller decides what an existing file means.
    virtual std::optional<QString> fileName(QWidget *parent, bool save, const QString &caption,
                                            const QString &directory, const QString &filter,
                                            bool confirmOverwrite = true) = 0;
    // A folder to write into; nothing when cancelled.
    virtual std::optional<QString> directory(QWidget *parent, const QString &caption) = 0;
    // The standard error report: the error's text, and the program carries on. details (the
    // engine's own lines) are folded away until asked for.
    virtual void error(QWidget *parent, const QString &text, const QString &details = {}) = 0;
};

Dialogs &dialogs();

// What a dialog for parent is centred over: its nearest window on screen, or none (the screen).
QWidget *dialogAnchor(QWidget *parent);

// A file to save to, with the extension (".pdf") added when the user left it off.
std::optional<QString> saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter, const QString &extension);
// Tests install their own; nullptr restores the real one.
void setDialogs(Dialogs *dialogs);

}
