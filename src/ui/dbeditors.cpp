/*
 * Binds Qt editor widgets to one field of a dataset's current row. Each editor owns a FieldLink,
 * parented to the editor, that listens to the dataset's signals and emits refreshNeeded when the
 * shown value may be stale; the editor then reloads itself in showField. User input goes the other
 * way through FieldLink::write, which checks strings against the fb::cp1254 code page, puts the
 * dataset into edit mode and sets the field; while it writes, the link does not pass the dataset's
 * own change signals back to the editor. Editors that set their widget's value themselves raise
 * m_showing, so their change handler does not write that value back.
 */
#include "dbeditors.h"

#include "errorreport.h"
#include "inputhint.h"
#include "turkish.h"

#include <db/datasource.h>
#include <db/dataset.h>
#include <db/field.h>
#include <fb/codec.h>
#include <fb/error.h>

#include <QLocale>
#include <QTextCursor>

#include <cmath>
#include <limits>

namespace ui {

FieldLink::FieldLink(db::DataSource *source, const QString &fieldName, QWidget *editor)
    : QObject(editor)
    , m_source(source)
    , m_fieldName(fieldName)
    , m_editor(editor)
{
    db::Dataset *ds = source->dataset();
    connect(ds, &db::Dataset::rowsReset, this, &FieldLink::changed);
    connect(ds, &db::Dataset::afterScroll, this, &FieldLink::changed);
    connect(ds, &db::Dataset::stateChanged, this, &FieldLink::changed);
    // The editor shows only the current row, so changes to other rows are ignored.
    connect(ds, &db::Dataset::rowChanged, this, [this](int row) {
        if (row == dataset()->currentRow())
            changed();
    });
    // Only a change of this link's field refreshes the editor.
    connect(ds, &db::Dataset::fieldChanged, this, [this](db::Field *f) {
        if (f == field())
            changed();
    });
}

db::Dataset *FieldLink::dataset() const
{
    return m_source->dataset();
}

db::Field *FieldLink::field() const
{
    db::Dataset *ds = dataset();
    // Looked up by name on every call; null while the dataset is inactive, which the editors take
    // as "nothing to show".
    return ds->isActive() ? ds->findField(m_fieldName) : nullptr;
}

void FieldLink::changed()
{
    // Suppressed while this link is writing, so the editor's text is not replaced under the user
    // while the value goes into the field.
    if (!m_writing)
        emit refreshNeeded();
}

QString FieldLink::caption() const
{
    const db::Field *f = field();
    // An explicit caption wins; with none and no field the result is empty.
    return !m_caption.isEmpty() || !f ? m_caption : f->caption();
}

bool FieldLink::write(const QVariant &value)
{
    db::Field *f = field();
    if (!f)
        return false;
    if (value.typeId() == QMetaType::QString) {
        // A string with a character the code page cannot hold is refused before edit mode is
        // entered; refreshNeeded first puts the field's value back into the editor, then the
        // problem is shown.
        if (const QString bad = fb::cp1254::firstUnmappableCharacter(value.toString()); !bad.isEmpty()) {
            emit refreshNeeded();
            showInputProblem(m_editor, codePageProblem(caption(), bad));
            return false;
        }
    }
    m_writing = true;
    try {
        // edit() is called only when the dataset is not already being edited.
        if (!dataset()->isEditing())
            dataset()->edit();
        f = field();
        f->setValue(value);
    } catch (const std::exception &error) {
        // Cleared on failure as on success, so later dataset signals reach the editor again.
        m_writing = false;
        // The editor shows the field again, so the refused input is gone; say why without a box.
        clearInputProblem(m_editor);
        emit refreshNeeded();
        showInputProblem(m_editor, errorText(error));
        return false;
    }
    // A successful write removes any problem shown for earlier input.
    clearInputProblem(m_editor);
    m_writing = false;
    return true;
}

DbEdit::DbEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QLineEdit(parent)
    , m_link(new FieldLink(source, fieldName, this))
    , m_validator(new CodePageValidator(this, QString()))
{
    setObjectName(fieldName);
    // The validator starts with an empty caption; showField gives it the field's caption unless
    // setCaption set one.
    setValidator(m_validator);
    connect(m_link, &FieldLink::refreshNeeded, this, &DbEdit::showField);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::edited);
    showField();
}

void DbEdit::showField()
{
    const db::Field *f = m_link->field();
    setEnabled(f != nullptr);
    if (!f) {
        clearInputProblem(this);
        clear();
        return;
    }
    if (m_caption.isEmpty())
        m_validator->setCaption(f->caption());
    // Refused input stays for the user to mend while the row is being edited.
    if (!inputProblem(this).isEmpty() && f->dataset()->isEditing())
        return;
    clearInputProblem(this);
    // String fields are limited to their size; others get 32767, QLineEdit's own default.
    setMaxLength(f->type() == db::FieldType::String ? f->size() : 32767);
    // Left, a number shows as the user reads it ("1.234,56"), also while its row is edited.
    const QString text = hasFocus() ? f->editText() : f->displayText();
    // setText moves the cursor to the end and clears undo, so it is called only when the text
    // differs.
    if (text != this->text())
        setText(text);
}

void DbEdit::edited(const QString &typed)
{
    QString text = typed;
    // turkishUpper's result replaces the typed text and the cursor is put back, since setText
    // moves it to the end.
    if (m_charCase == CharCase::Upper) {
        text = turkishUpper(typed);
        if (text != typed) {
            const int cursor = cursorPosition();
            setText(text);
            setCursorPosition(cursor);
        }
    }
    const db::Field *f = m_link->field();
    const bool number = f && f->isNumeric();
    if (number && !text.trimmed().isEmpty()) {
        // The text stays as typed; the field takes it only once it is a number.
        const ParsedNumber parsed = parseTurkishNumber(text);
        QString problem = parsed.problem;
        // A field that is not Float refuses a fraction such as 12.5, though its text stays in the
        // editor.
        if (parsed.ok && f->type() != db::FieldType::Float && parsed.value != std::trunc(parsed.value))
            problem = QStringLiteral("\"%1\" bir tam sayı değil.").arg(text.trimmed());
        // A non-negative decimals() limits the digits after the separator; typing more gives the
        // tooManyDecimals message.
        if (parsed.ok && f->decimals() >= 0 && parsed.decimals > f->decimals())
            problem = db::Field::tooManyDecimals(text.trimmed(), f->decimals());
        if (!problem.isEmpty()) {
            // The last argument passes on whether the text is unfinished; focusOutEvent shows the
            // problem again when the editor is left.
            showInputProblem(this, captionOf(f) + QStringLiteral(": ") + problem, parsed.incomplete);
            return;
        }
        // The parsed number is written as a double, not the typed text.
        m_link->write(parsed.value);
        return;
    }
    // Empty text in a numeric field is written as null; in a text field it stays an empty string.
    m_link->write(text.isEmpty() && number ? QVariant() : QVariant(text));
}

void DbEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Focus switches the editor from the display text to the edit text.
    showField();
}

void DbEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Left unfinished ("1.2"): now it is a mistake to show.
    if (const QString problem = inputProblem(this); !problem.isEmpty())
        showInputProblem(this, problem);
    showField();
}

QString DbEdit::captionOf(const db::Field *f) const
{
    return m_caption.isEmpty() ? f->caption() : m_caption;
}

void DbEdit::setCaption(const QString &caption)
{
    m_caption = caption;
    // All three keep the caption, so every message about this editor uses it.
    m_link->setCaption(caption);
    m_validator->setCaption(caption);
}

DbMemo::DbMemo(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_link(new FieldLink(source, fieldName, this))
{
    setObjectName(fieldName);
    connect(m_link, &FieldLink::refreshNeeded, this, &DbMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::edited);
    showField();
}

void DbMemo::showField()
{
    const db::Field *f = m_link->field();
    setEnabled(f != nullptr);
    QString text = f ? f->asString() : QString();
    // QPlainTextEdit holds "\n" line ends, so the field's CRLF is turned into "\n" before
    // comparing.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text == toPlainText())
        return;
    // Keeps the textChanged from setPlainText from being written back.
    m_showing = true;
    // A refused key puts the text back; the caret stays where the user was typing.
    const int removed = std::max(0, int(toPlainText().size() - text.size()));
    const int caret = std::max(0, textCursor().position() - removed);
    setPlainText(text);
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(caret, int(text.size())));
    setTextCursor(cursor);
    m_showing = false;
}

void DbMemo::edited()
{
    if (m_showing)
        return;
    QString text = toPlainText();
    // Line ends go back to CRLF for the field; an empty memo is written as null.
    text.replace(u'\n', QStringLiteral("\r\n"));
    m_link->write(text.isEmpty() ? QVariant() : QVariant(text));
}

DbDateEdit::DbDateEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QDateEdit(parent)
    , m_link(new FieldLink(source, fieldName, this))
{
    setObjectName(fieldName);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The lowest date stands for an empty value.
    setMinimumDate(QDate(1900, 1, 1));
    // The special value text makes the minimum date show blank.
    setSpecialValueText(QStringLiteral(" "));
    connect(m_link, &FieldLink::refreshNeeded, this, &DbDateEdit::showField);
    connect(this, &QDateEdit::dateChanged, this, &DbDateEdit::edited);
    showField();
}

void DbDateEdit::showField()
{
    const db::Field *f = m_link->field();
    setEnabled(f != nullptr);
    // No field or a null value shows as the minimum date, so it appears empty.
    const QDate shown = f && !f->isNull() ? f->asDateTime().date() : minimumDate();
    if (shown == date())
        return;
    m_showing = true;
    setDate(shown);
    m_showing = false;
}

void DbDateEdit::edited(const QDate &date)
{
    if (m_showing)
        return;
    // The minimum date is written as null; any other date is written as the start of that day.
    m_link->write(date == minimumDate() ? QVariant() : QVariant(date.startOfDay()));
}

DbSpinEdit::DbSpinEdit(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QDoubleSpinBox(parent)
    , m_link(new FieldLink(source, fieldName, this))
{
    setObjectName(fieldName);
    // Turkish locale for separators, two decimals, no buttons and a range of plus or minus 1e12.
    setLocale(QLocale(QLocale::Turkish));
    setDecimals(2);
    setRange(-1e12, 1e12);
    setGroupSeparatorShown(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    connect(m_link, &FieldLink::refreshNeeded, this, &DbSpinEdit::showField);
    connect(this, &QDoubleSpinBox::valueChanged, this, &DbSpinEdit::edited);
    showField();
}

void DbSpinEdit::showField()
{
    const db::Field *f = m_link->field();
    setEnabled(f != nullptr);
    // A null value shows as 0, so null and zero look the same.
    const double shown = f && !f->isNull() ? f->asFloat() : 0.0;
    // qFuzzyCompare fails near zero, so both sides are shifted by 1.0 before comparing.
    if (qFuzzyCompare(shown + 1.0, value() + 1.0))
        return;
    m_showing = true;
    setValue(shown);
    m_showing = false;
}

void DbSpinEdit::edited(double value)
{
    // Every value change the user makes is written at once.
    if (!m_showing)
        m_link->write(value);
}

DbCheckBox::DbCheckBox(db::DataSource *source, const QString &fieldName, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
    , m_link(new FieldLink(source, fieldName, this))
{
    setObjectName(fieldName);
    // Three states so a null or missing field can show partially checked.
    setTristate(true);
    connect(m_link, &FieldLink::refreshNeeded, this, &DbCheckBox::showField);
    showField();
}

void DbCheckBox::showField()
{
    const db::Field *f = m_link->field();
    setEnabled(f != nullptr);
    if (!f || f->isNull())
        setCheckState(Qt::PartiallyChecked);
    else
        setCheckState(f->asString() == QStringLiteral("True") ? Qt::Checked : Qt::Unchecked);
}

void DbCheckBox::nextCheckState()
{
    // A click from unchecked or partial ticks, from checked unticks; the box changes only if the
    // write succeeds, so a refused write leaves it as it was.
    const bool tick = checkState() != Qt::Checked;
    if (m_link->write(tick ? QStringLiteral("True") : QStringLiteral("False")))
        setCheckState(tick ? Qt::Checked : Qt::Unchecked);
}

DbLookupCombo::DbLookupCombo(db::DataSource *source, const QString &fieldName, db::DataSource *list,
                             const QString &keyField, const QString &listField, QWidget *parent)
    : QComboBox(parent)
    , m_link(new FieldLink(source, fieldName, this))
    , m_list(list)
    , m_keyField(keyField)
    , m_listField(listField)
{
    setObjectName(fieldName);
    connect(m_link, &FieldLink::refreshNeeded, this, &DbLookupCombo::showField);
    // A reset of the list's dataset rebuilds the items.
    connect(list->dataset(), &db::Dataset::rowsReset, this, &DbLookupCombo::reloadList);
    // activated comes only from the user, not from setCurrentIndex, so showing a value never
    // writes it.
    connect(this, &QComboBox::activated, this, &DbLookupCombo::chosen);
    reloadList();
}

void DbLookupCombo::reloadList()
{
    m_showing = true;
    clear();
    db::Dataset *ds = m_list->dataset();
    if (ds->isActive()) {
        // Every list row is fetched; each item shows the list field's text and carries the key as
        // its data.
        ds->fetchAll();
        const db::Field *key = ds->findField(m_keyField);
        const db::Field *shown = ds->findField(m_listField);
        // A missing key or list field leaves the combo empty.
        for (int row = 0; key && shown && row < ds->fetchedCount(); ++row)
            addItem(shown->displayTextAt(row), key->valueAt(row));
    }
    m_showing = false;
    // Selects the current value again, since clear() dropped the selection.
    showField();
}

void DbLookupCombo::showField()
{
    const db::Field *f = m_link->field();
    setEnabled(f != nullptr);
    m_showing = true;
    // Matched by key first; when no key matches, by the value's text.
    setCurrentIndex(f && !f->isNull() ? findData(f->value()) : -1);
    if (f && !f->isNull() && currentIndex() < 0)
        setCurrentIndex(findText(f->asString()));
    // A stored value the list no longer offers (a renamed or deleted type) still shows.
    setPlaceholderText(f && currentIndex() < 0 ? f->asString() : QString());
    m_showing = false;
}

void DbLookupCombo::chosen(int index)
{
    // The chosen item's key is written, not its shown text.
    if (!m_showing && index >= 0)
        m_link->write(itemData(index));
}

DbLabel::DbLabel(db::DataSource *source, const QString &fieldName, QWidget *parent)
    : QLabel(parent)
    , m_link(new FieldLink(source, fieldName, this))
{
    setObjectName(fieldName);
    // Read-only: each refresh shows the field's display text, or nothing without a field.
    connect(m_link, &FieldLink::refreshNeeded, this, [this] {
        const db::Field *f = m_link->field();
        setText(f ? f->displayText() : QString());
    });
    const db::Field *f = m_link->field();
    setText(f ? f->displayText() : QString());
}

}
