/*
 * Manages the program users of the open book: lists them and adds, renames, sets passwords for and
 * removes them. Each action asks for its input, checks it, then runs the office:: call through
 * save, which commits or rolls back. After that it rebuilds the list with reload, which re-selects
 * the affected user. The list items carry each user's id and plain name, and the actions read
 * these back through selectedId and selectedName. mayOpen is a static gate that callers check
 * before building the dialog.
 */
#include "u_L_Kullanici.h"

#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/backup.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <office.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/look.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TL_Kullanici::TL_Kullanici(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("L_Kullanici"));
    setWindowTitle(QStringLiteral("Kullanıcılar"));
    resize(460, 380);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("users"));
    serverNote = new QLabel(this);
    serverNote->setWordWrap(true);
    addButton = new QPushButton(QStringLiteral("Ekle"), this);
    renameButton = new QPushButton(QStringLiteral("Adını Değiştir"), this);
    passwordButton = new QPushButton(QStringLiteral("Şifre Ver"), this);
    removeButton = new QPushButton(QStringLiteral("Sil"), this);
    closeButton = new QPushButton(QStringLiteral("Kapat"), this);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {addButton, renameButton, passwordButton, removeButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(serverNote);

    // On a server book a member logs in with a server login of their own, which the book tool
    // makes; a user added here is a name for the audit columns until then.
    const QString book = dm->IBDatabase->databaseName();
    // The note is shown only when fb::locate reports the book's location as on a server.
    serverNote->setVisible(fb::locate(book).onServer());
    serverNote->setText(QStringLiteral("Bu defter bir sunucuda: bir üyenin girebilmesi için sunucu yöneticisi "
                                       "\"velkora-mkdb --add-member %1 AD\" komutunu çalıştırır; üyenin şifresi orada "
                                       "verilir ve değiştirilir.").arg(book));

    connect(addButton, &QPushButton::clicked, this, ui::handler(this, &TL_Kullanici::addClick));
    connect(renameButton, &QPushButton::clicked, this, ui::handler(this, &TL_Kullanici::renameClick));
    connect(passwordButton, &QPushButton::clicked, this, ui::handler(this, &TL_Kullanici::passwordClick));
    connect(removeButton, &QPushButton::clicked, this, ui::handler(this, &TL_Kullanici::removeClick));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(list, &QListWidget::itemDoubleClicked, this, ui::handler(this, &TL_Kullanici::renameClick));
    // The first fill selects the logged-in user, and a failed read leaves an empty list rather
    // than no dialog.
    ui::guarded(this, [this] { reload(CurrentUserId.toInt()); });
}

bool TL_Kullanici::mayOpen(QWidget *parent)
{
    const QList<office::User> users = office::users(*dm->IBDatabase);
    // Only the user that office::users returns first may manage users. With an empty list the
    // message names nobody and the window stays closed.
    if (!users.isEmpty() && users.first().id == CurrentUserId.toInt())
        return true;
    ui::dialogs().message(parent, QStringLiteral("Kullanıcıları yalnızca defterin ilk kullanıcısı (%1) yönetebilir.")
                                      .arg(users.isEmpty() ? QString() : users.first().name));
    return false;
}

void TL_Kullanici::reload(int selectId)
{
    list->clear();
    for (const office::User &user : office::users(*dm->IBDatabase)) {
        // The display text may carry the "(siz)" suffix, so the id goes in UserRole and the plain
        // name in UserRole + 1. Rename and password prompts read the name from there and never see
        // the suffix.
        auto *item = new QListWidgetItem(user.id == CurrentUserId.toInt() ? QStringLiteral("%1 (siz)").arg(user.name) : user.name, list);
        item->setData(Qt::UserRole, user.id);
        item->setData(Qt::UserRole + 1, user.name);
        if (user.id == selectId)
            list->setCurrentItem(item);
    }
    // If selectId is no longer listed, for example after a removal or with id 0, the first row is
    // selected instead. An empty list stays with no selection.
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
}

int TL_Kullanici::selectedId() const
{
    // Returns 0 when nothing is selected, and every action treats 0 as "nothing to do".
    return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
}

QString TL_Kullanici::selectedName() const
{
    return list->currentItem() ? list->currentItem()->data(Qt::UserRole + 1).toString() : QString();
}

std::optional<QString> TL_Kullanici::askPassword(const QString &name)
{
    const std::optional<QString> first = ui::dialogs().password(this, windowTitle(), QStringLiteral("%1 için şifre:").arg(name));
    // Cancelling either prompt gives up without a message. Only a mismatch between the two entries
    // is reported.
    if (!first)
        return std::nullopt;
    const std::optional<QString> second = ui::dialogs().password(this, windowTitle(), QStringLiteral("Şifre yeniden:"));
    if (!second)
        return std::nullopt;
    if (*first != *second) {
        ui::dialogs().message(this, QStringLiteral("İki şifre aynı değil; şifre verilmedi."));
        return std::nullopt;
    }
    return first;
}

void TL_Kullanici::save(const std::function<void()> &change)
{
    // Runs the change and commits on the database. Any exception rolls back and is rethrown, so
    // callers skip their reload and success message.
    try {
        change();
        dm->IBDatabase->commitRetaining();
    } catch (...) {
        dm->IBDatabase->rollbackRetaining();
        throw;
    }
}

void TL_Kullanici::addClick()
{
    const std::optional<QString> name = ui::dialogs().input(this, windowTitle(), QStringLiteral("Yeni kullanıcının adı:"), QString());
    if (!name)
        return;
    // The name is checked before the password is asked, so a rejected name never costs the user
    // two password prompts.
    if (const QString problem = office::userNameProblem(*dm->IBDatabase, *name); !problem.isEmpty()) {
        ui::dialogs().message(this, problem);
        return;
    }
    const std::optional<QString> password = askPassword(*name);
    if (!password)
        return;
    int id = 0;
    // The lambda writes the new id into the local id, and reload then selects the new user. If
    // save throws, id stays 0 and the reload is not reached.
    save([&] { id = office::addUser(*dm->IBDatabase, *name, *password); });
    reload(id);
}

void TL_Kullanici::renameClick()
{
    const int id = selectedId();
    if (!id)
        return;
    const std::optional<QString> name = ui::dialogs().input(this, windowTitle(), QStringLiteral("Yeni adı:"), selectedName());
    // A cancelled dialog or an unchanged name ends here without touching the database.
    if (!name || *name == selectedName())
        return;
    // The user's own id is passed with the name being checked.
    if (const QString problem = office::userNameProblem(*dm->IBDatabase, *name, id); !problem.isEmpty()) {
        ui::dialogs().message(this, problem);
        return;
    }
    // The name is changed first, and only after a successful commit is the open table refreshed
    // for one's own user.
    save([&] { office::renameUser(*dm->IBDatabase, id, *name); });
    // The settings window shows one's own name from the open table.
    if (id == CurrentUserId.toInt())
        dm->T_Kullanici->refresh();
    reload(id);
}

void TL_Kullanici::passwordClick()
{
    const int id = selectedId();
    if (!id)
        return;
    const std::optional<QString> password = askPassword(selectedName());
    if (!password)
        return;
    save([&] { office::setPassword(*dm->IBDatabase, id, *password); });
    // The success message comes only after save returns, that is, after the commit.
    ui::dialogs().message(this, QStringLiteral("%1 artık bu şifreyle girer.").arg(selectedName()));
}

void TL_Kullanici::removeClick()
{
    const int id = selectedId();
    if (!id)
        return;
    // Removing oneself is refused before the count check, so that rule applies even with several
    // users.
    if (id == CurrentUserId.toInt()) {
        ui::dialogs().message(this, QStringLiteral("Kendi kullanıcınızı silemezsiniz."));
        return;
    }
    if (list->count() <= 1) {
        ui::dialogs().message(this, QStringLiteral("Son kullanıcı silinemez."));
        return;
    }
    // The question's default answer is false.
    if (!ui::dialogs().question(this, QStringLiteral("%1 silinsin mi? Girdiği fişlerde adı artık görünmez.").arg(selectedName()), false))
        return;
    // The logged-in user's id is passed along with the id being removed. The list then re-selects
    // the logged-in user, since the removed one is gone.
    save([&] { office::removeUser(*dm->IBDatabase, id, CurrentUserId.toInt()); });
    reload(CurrentUserId.toInt());
}
