#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// "Kullanıcılar": the book's program users, managed by its first user. Each change is saved at
// once; nobody removes themselves or the last user.
class TL_Kullanici : public QDialog
{
    Q_OBJECT

public:
    explicit TL_Kullanici(QWidget *owner);

    // Whether the logged-in user may open the window; told to them when not.
    static bool mayOpen(QWidget *parent);

    void addClick();
    void renameClick();
    void passwordClick();
    void removeClick();

    QListWidget *list;
    QLabel *serverNote;
    QPushButton *addButton;
    QPushButton *renameButton;
    QPushButton *passwordButton;
    QPushButton *removeButton;
    QPushButton *closeButton;

private:
    void reload(int selectId);
    int selectedId() const;
    QString selectedName() const;
    // A new password typed twice; nothing when cancelled or the two differ (told).
    std::optional<QString> askPassword(const QString &name);
    // Runs a change and commits it; undone and told when it fails.
    void save(const std::function<void()> &change);
};
