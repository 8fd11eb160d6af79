/*
 * Routes every message box, question, input, file prompt and folder prompt through one replaceable
 * Dialogs object, whose default is the QWidget-based implementation kept here. Each call of the
 * default lifts the wait cursor through NotBusy for as long as its box is open, centres the box
 * with dialogAnchor, and gives the standard buttons Turkish captions. setDialogs swaps the object
 * that dialogs() hands out, and saveFileName also goes through dialogs(), so an installed
 * replacement answers it too.
 */
#include "dialogs.h"

#include "errorreport.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

// A lone carriage return in a text means a new line, as it did where these texts come from.
QString shown(const QString &text)
{
    QString out = text;
    // Pairs are replaced first, so "a\r\nb" becomes one line break, not two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

}

// The loop climbs from parent's window to the window of that window's parent, and so on. For
// example, a parent in a hidden login window whose parent is the visible main window gets the main
// window. A null parent, or a chain with no visible window, ends with null, and Qt centres the box
// on the screen.
QWidget *dialogAnchor(QWidget *parent)
{
    // A window not yet on screen (the login while it starts) stands at the top-left corner;
    // a box centred on it would too. Such a box goes over the nearest window that shows, or
    // in the middle of the screen.
    for (QWidget *w = parent ? parent->window() : nullptr; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

namespace {

class WidgetDialogs : public Dialogs
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        // NotBusy takes off every stacked wait cursor while the box waits for the user and puts
        // them back when it closes, so the arrow shows over the buttons.
        const NotBusy notBusy;
        QMessageBox box(QMessageBox::NoIcon, QString(), shown(text), QMessageBox::Ok, dialogAnchor(parent));
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
        box.exec();
    }

    bool question(QWidget *parent, const QString &text, bool yesIsDefault) override
    {
        const NotBusy notBusy;
        QMessageBox box(QMessageBox::NoIcon, QString(), shown(text), QMessageBox::Yes | QMessageBox::No, dialogAnchor(parent));
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Evet"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Hayır"));
        // yesIsDefault only chooses what Enter presses; Escape and the close box answer No, so
        // question returns false for them.
        box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    void plainMessage(QWidget *parent, const QString &text) override
    {
        const NotBusy notBusy;
        // Unlike message, the text goes in as given, with lone carriage returns left unchanged,
        // and the title is the application's display name.
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, dialogAnchor(parent));
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
        box.exec();
    }

    std::optional<QString> input(QWidget *parent, const QString &caption, const QString &prompt,
                                 const QString &value) override
    {
        const NotBusy notBusy;
        QInputDialog dialog(dialogAnchor(parent));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        dialog.setOkButtonText(QStringLiteral("Tamam"));
        dialog.setCancelButtonText(QStringLiteral("İptal"));
        // Wide enough to show a name of forty characters whole.
        dialog.resize(std::max(dialog.sizeHint().width(), 420), dialog.sizeHint().height());
        // An accepted empty text comes back as an empty string, so it can be told apart from a
        // cancel.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> password(QWidget *parent, const QString &caption, const QString &prompt) override
    {
        const NotBusy notBusy;
        QInputDialog dialog(dialogAnchor(parent));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(QStringLiteral("Tamam"));
        dialog.setCancelButtonText(QStringLiteral("İptal"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    int choice(QWidget *parent, const QString &text, const QStringList &buttons) override
    {
        const NotBusy notBusy;
        QMessageBox box(QMessageBox::NoIcon, QString(), shown(text), QMessageBox::NoButton, dialogAnchor(parent));
        QList<QAbstractButton *> added;
        for (const QString &caption : buttons)
            added.append(box.addButton(caption, QMessageBox::AcceptRole));
        // Escape and the close box press no button of ours.
        auto *escape = box.addButton(QMessageBox::Cancel);
        escape->hide();
        box.setEscapeButton(escape);
        box.exec();
        // Escape or the close box click the hidden Cancel button, which is not in added, so
        // indexOf gives -1. A press on the second caption gives 1.
        return int(added.indexOf(box.clickedButton()));
    }

    std::optional<QString> fileName(QWidget *parent, bool save, const QString &caption, const QString &directory,
                                    const QString &filter, bool confirmOverwrite) override
    {
        const NotBusy notBusy;
        // Only the save box takes these options; the open box has nothing to overwrite, so
        // confirmOverwrite has no effect there.
        const QFileDialog::Options options = confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite;
        const QString chosen = save ? QFileDialog::getSaveFileName(dialogAnchor(parent), caption, directory, filter, nullptr, options)
                                    : QFileDialog::getOpenFileName(dialogAnchor(parent), caption, directory, filter);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }

    std::optional<QString> directory(QWidget *parent, const QString &caption) override
    {
        const NotBusy notBusy;
        const QString chosen = QFileDialog::getExistingDirectory(dialogAnchor(parent), caption);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen;
    }

    void error(QWidget *parent, const QString &text, const QString &details) override
    {
        const NotBusy notBusy;
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok, dialogAnchor(parent));
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
        // Folded under "Ayrıntıları Göster…" (Qt's own Turkish), so a long text never makes the box tall.
        box.setDetailedText(details);
        box.exec();
    }
};

WidgetDialogs g_widgetDialogs;
// Points at the built-in implementation from static start-up, and setDialogs never stores null, so
// dialogs() always has an object to return.
Dialogs *g_current = &g_widgetDialogs;

}

Dialogs &dialogs()
{
    return *g_current;
}

std::optional<QString> saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                    const QString &filter, const QString &extension)
{
    auto path = dialogs().fileName(parent, true, caption, directory, filter);
    // The comparison ignores case. With ".pdf", "rapor.PDF" stays as it is and "rapor" becomes
    // "rapor.pdf"; a cancelled box stays empty.
    if (path && !path->endsWith(extension, Qt::CaseInsensitive))
        *path += extension;
    return path;
}

void setDialogs(Dialogs *dialogs)
{
    g_current = dialogs ? dialogs : &g_widgetDialogs;
}

}
