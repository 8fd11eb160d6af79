#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

#include "inputhint.h"

namespace db {
class DataSource;
class Dataset;
class Field;
}

namespace ui {

// Binds one editor to one field of a data source's dataset. The editor shows the current row's
// value; the first change typed into it puts the dataset into edit state; every change is
// written into the field at once, so a post always carries what the editors show.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    FieldLink(db::DataSource *source, const QString &fieldName, QWidget *editor);

    db::Dataset *dataset() const;
    // Null while the dataset is closed or lacks the field.
    db::Field *field() const;
    QString fieldName() const { return m_fieldName; }
    // The name the user knows the field by, for messages; the field's caption when unset.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const;
    // True when the value was taken; a refusal is reported and the editor shows the field again.
    bool write(const QVariant &value);

signals:
    void refreshNeeded();

private:
    void changed();

    db::DataSource *m_source;
    QString m_fieldName;
    QString m_caption;
    QWidget *m_editor;
    bool m_writing = false;
};

enum class CharCase { Normal, Upper };

class DbEdit : public QLineEdit
{
    Q_OBJECT

public:
    DbEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }
    // Upper case follows the Turkish rule for i and ı.
    void setCharCase(CharCase charCase) { m_charCase = charCase; }
    CharCase charCase() const { return m_charCase; }
    // The name the user knows the editor by, for messages; the field's caption when unset.
    void setCaption(const QString &caption);

protected:
    // Focused, a number shows plainly for typing over; otherwise in its display format.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
    void edited(const QString &text);
    QString captionOf(const db::Field *field) const;

    FieldLink *m_link;
    CharCase m_charCase = CharCase::Normal;
    QString m_caption;
    CodePageValidator *m_validator;
};

// Long text in a blob: Windows line ends in the database, plain ones in the editor.
class DbMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    DbMemo(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }

private:
    void showField();
    void edited();

    FieldLink *m_link;
    bool m_showing = false;
};

class DbDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    DbDateEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }

protected:
    // Tab leaves the editor, as in every other field, instead of stepping through day, month, year.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    void showField();
    void edited(const QDate &date);

    FieldLink *m_link;
    bool m_showing = false;
};

class DbSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT

public:
    DbSpinEdit(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }

private:
    void showField();
    void edited(double value);

    FieldLink *m_link;
    bool m_showing = false;
};

// Ticked stores "True", cleared "False"; a NULL value shows grayed.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    DbCheckBox(db::DataSource *source, const QString &fieldName, const QString &caption, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldLink *m_link;
};

// Picks a value from the rows of a list dataset: shows listField, stores keyField of the chosen row.
class DbLookupCombo : public QComboBox
{
    Q_OBJECT

public:
    DbLookupCombo(db::DataSource *source, const QString &fieldName, db::DataSource *list, const QString &keyField,
                  const QString &listField, QWidget *parent = nullptr);
    FieldLink *link() const { return m_link; }
    void reloadList();

private:
    void showField();
    void chosen(int index);

    FieldLink *m_link;
    db::DataSource *m_list;
    QString m_keyField;
    QString m_listField;
    bool m_showing = false;
};

class DbLabel : public QLabel
{
    Q_OBJECT

public:
    DbLabel(db::DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

private:
    FieldLink *m_link;
};

}
