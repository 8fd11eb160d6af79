/*
 * Turns two tables of attributes, one for report objects and one for bands, into pages of editor
 * widgets, each editor carrying a load function that fills it from the selected XML element and a
 * signal connection that writes edits back through the document's setProperty. The constructor
 * stacks a hint label at index 0, the object page at 1 and the band page at 2, and refresh relies
 * on that order. refresh picks the page for the selection, runs every editor's load and enables
 * editors by their memoOnly and groupHeaderOnly rules. While refresh runs, m_loading makes apply
 * ignore the signals that load itself fires, so reading a value never writes it back.
 */
#include "propertypanel.h"

#include "designdocument.h"
#include "template.h"

#include <ui/look.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace report {
namespace {

// Chooses which widget buildPage makes for an attribute and how its value is read from and written
// to the element.
enum class Kind { Name, Number, Text, LongText, FontFamily, FontPixels, Flag, Choice, EditableChoice, Bits, DataSet };

using Choices = std::vector<std::pair<const char *, const char *>>;  // label, value; for Bits: label, bit

// One attribute of the selection and how it is edited.
struct Attribute
{
    const char *name;
    const char *label;
    Kind kind;
    // Choice, EditableChoice and DataSet add these as combo items; Bits turns each into a checkbox
    // whose value string is parsed as its bit.
    Choices choices = {};
    const char *on = "True";   // a flag's value when ticked
    const char *off = "False"; // and when not ("": the attribute goes)
    // Read only for flags whose on value is "True", passed to flag() for an element without the
    // attribute.
    bool fallback = false;     // a flag without the attribute
    // The value assumed when the attribute is absent: the font family shown, or the data a Choice
    // looks up.
    const char *fallbackText = "";
    // Such editors are enabled only when the selected object's kind is Memo.
    bool memoOnly = false;
    bool groupHeaderOnly = false;
    // When set, becomes the widget's objectName.
    const char *objectName = nullptr;
};

// Rows are positional aggregates in the struct's field order, so the Left row sets on and off to
// "" and objectName to "property.Left"; the row order is the form's row order.
const std::vector<Attribute> &objectAttributes()
{
    static const std::vector<Attribute> attributes = {
        {"Name", "Ad", Kind::Name},
        {"Left", "Sol", Kind::Number, {}, "", "", false, "", false, false, "property.Left"},
        {"Top", "Üst", Kind::Number, {}, "", "", false, "", false, false, "property.Top"},
        {"Width", "Genişlik", Kind::Number, {}, "", "", false, "", false, false, "property.Width"},
        {"Height", "Yükseklik", Kind::Number, {}, "", "", false, "", false, false, "property.Height"},
        {"Text", "Metin", Kind::LongText, {}, "", "", false, "", true},
        {"Font.Name", "Yazı tipi", Kind::FontFamily, {}, "", "", false, "Arial", true},
        {"Font.Height", "Boyut", Kind::FontPixels, {}, "", "", false, "", true},
        {"Font.Style", "", Kind::Bits, {{"Kalın", "1"}, {"İtalik", "2"}, {"Altı çizili", "4"}}, "", "", false, "", true},
        {"HAlign", "Yatay hizalama", Kind::Choice,
         {{"Sol", "haLeft"}, {"Sağ", "haRight"}, {"Orta", "haCenter"}, {"İki yana", "haBlock"}}, "", "", false, "haLeft", true},
        {"VAlign", "Dikey hizalama", Kind::Choice, {{"Üst", "vaTop"}, {"Orta", "vaCenter"}, {"Alt", "vaBottom"}}, "", "",
         false, "vaTop", true},
        {"WordWrap", "Satır kaydır", Kind::Flag, {}, "True", "False", true, "", true},
        {"StretchMode", "Metne göre uzasın", Kind::Flag, {}, "smActualHeight", "", false, "", true},
        {"Frame.Typ", "Çerçeve", Kind::Bits,
         {{"Sol", "1"}, {"Sağ", "2"}, {"Üst", "4"}, {"Alt", "8"}}},
        {"DisplayFormat.Kind", "Biçim türü", Kind::Choice, {{"Metin", "fkText"}, {"Sayı", "fkNumeric"}, {"Tarih", "fkDateTime"}},
         "", "", false, "fkText", true},
        {"DisplayFormat.FormatStr", "Biçim", Kind::EditableChoice,
         {{"", ""}, {"%2.2n", "%2.2n"}, {"#,##0.00", "#,##0.00"}, {"%d", "%d"}, {"dd.mm.yyyy", "dd.mm.yyyy"},
          {"dd.mm.yyyy hh:nn", "dd.mm.yyyy hh:nn"}},
         "", "", false, "", true},
    };
    return attributes;
}

// Stretched keeps the default "True"/"False" with fallback false; Condition is enabled only for
// group header bands.
const std::vector<Attribute> &bandAttributes()
{
    static const std::vector<Attribute> attributes = {
        {"Name", "Ad", Kind::Name},
        {"Height", "Yükseklik", Kind::Number, {}, "", "", false, "", false, false, "property.BandHeight"},
        {"DataSetName", "Veri kaynağı", Kind::DataSet},
        {"Stretched", "İçeriğe göre uzasın", Kind::Flag},
        {"Condition", "Grup koşulu", Kind::Text, {}, "", "", false, "", false, true},
    };
    return attributes;
}

}

PropertyPanel::PropertyPanel(DesignDocument &document, QWidget *parent)
    : QWidget(parent)
    , m_doc(document)
{
    auto *layout = new QVBoxLayout(this);
    m_selection = new QLabel(this);
    m_selection->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_selection);
    layout->addWidget(m_pages, 1);

    auto *empty = new QLabel(QStringLiteral("Bir nesne ya da bant seçin.\n\nAlan eklemek için soldaki listeden bir alanı "
                                            "banda sürükleyin ya da çift tıklayın."),
                             this);
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_pages->addWidget(empty);
    // Built after the hint label so the object page lands at index 1 and the band page at 2, the
    // indexes refresh switches to.
    m_pages->addWidget(buildPage(false));
    m_pages->addWidget(buildPage(true));
    connect(&m_doc, &DesignDocument::selectionChanged, this, &PropertyPanel::refresh);
    // A change made elsewhere, a drag for one, shows here because every document change reloads
    // all editors.
    connect(&m_doc, &DesignDocument::changed, this, &PropertyPanel::refresh);
    refresh();
}

QWidget *PropertyPanel::buildPage(bool bands)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    column->addLayout(form);
    column->addStretch();
    // Editors are appended in table order, so each vector lines up with its attribute table.
    std::vector<Editor> &editors = bands ? m_bandEditors : m_objectEditors;
    for (const Attribute &a : bands ? bandAttributes() : objectAttributes()) {
        const QString name = QString::fromLatin1(a.name);
        const QString label = QString::fromUtf8(a.label);
        QWidget *widget = nullptr;
        std::function<void(const QDomElement &)> load;
        switch (a.kind) {
        case Kind::Name:
        case Kind::Text: {
            auto *edit = new QLineEdit(page);
            if (a.groupHeaderOnly)
                edit->setPlaceholderText(QStringLiteral("ds_1.\"BT\""));
            // Writes once when editing ends (Enter or focus leaving), not on each keystroke;
            // commitPendingEdit emits this signal to flush a half-typed value.
            connect(edit, &QLineEdit::editingFinished, this, [this, edit, name] { apply(name, edit->text()); });
            load = [edit, name](const QDomElement &e) { edit->setText(e.attribute(name)); };
            widget = edit;
            break;
        }
        case Kind::Number: {
            auto *box = new QDoubleSpinBox(page);
            box->setRange(-5000, 5000);
            box->setDecimals(1);
            // A value of 12.5 is written as "12.5"; the box clamps to -5000..5000 with one
            // decimal.
            connect(box, &QDoubleSpinBox::editingFinished, this, [this, box, name] { apply(name, QString::number(box->value())); });
            load = [box, name](const QDomElement &e) { box->setValue(number(e, name)); };
            widget = box;
            break;
        }
        case Kind::LongText: {
            // Only the object table has a LongText row, so this is the text editor editText
            // focuses.
            m_text = new QPlainTextEdit(page);
            m_text->setFixedHeight(80);
            QPlainTextEdit *text = m_text;
            // Writes on every keystroke, so this editor needs no flush in commitPendingEdit.
            connect(text, &QPlainTextEdit::textChanged, this, [this, text, name] { apply(name, text->toPlainText()); });
            load = [text, name](const QDomElement &e) {
                // Each write triggers refresh, which calls load; resetting identical text would
                // move the cursor to the start and fire textChanged again while the user types.
                if (text->toPlainText() != e.attribute(name))
                    text->setPlainText(e.attribute(name));
            };
            widget = text;
            break;
        }
        case Kind::FontFamily: {
            auto *box = new QFontComboBox(page);
            const QString fallback = QString::fromLatin1(a.fallbackText);
            connect(box, &QFontComboBox::currentFontChanged, this, [this, name](const QFont &f) { apply(name, f.family()); });
            load = [box, name, fallback](const QDomElement &e) { box->setCurrentFont(QFont(e.attribute(name, fallback))); };
            widget = box;
            break;
        }
        case Kind::FontPixels: {
            auto *box = new QSpinBox(page);
            box->setRange(4, 200);
            box->setSuffix(QStringLiteral(" px"));
            // Stored as the negative height in pixels, as the file format has it.
            connect(box, &QSpinBox::valueChanged, this, [this, name](int v) { apply(name, QString::number(-v)); });
            // A typed 13 is stored as "-13" by the connection above; loading reads the size back
            // through report::font.
            load = [box](const QDomElement &e) { box->setValue(report::font(e).pixelSize()); };
            widget = box;
            break;
        }
        case Kind::Flag: {
            auto *box = new QCheckBox(label, page);
            const QString on = QString::fromLatin1(a.on), off = QString::fromLatin1(a.off);
            const bool fallback = a.fallback;
            connect(box, &QCheckBox::toggled, this, [this, name, on, off](bool ticked) { apply(name, ticked ? on : off); });
            // A True/False flag is read as the engine reads it; another value is on when it is there.
            load = [box, name, on, fallback](const QDomElement &e) {
                // For StretchMode, whose on value is "smActualHeight", the box is ticked only when
                // the attribute equals exactly that text.
                box->setChecked(on == QLatin1String("True") ? flag(e, name, fallback) : e.attribute(name) == on);
            };
            widget = box;
            break;
        }
        case Kind::Choice:
        case Kind::EditableChoice:
        case Kind::DataSet: {
            auto *box = new QComboBox(page);
            const QString fallback = QString::fromLatin1(a.fallbackText);
            if (a.kind == Kind::DataSet) {
                // The empty data of "(yok)" writes an empty name; source names are read once here,
                // so sources added later do not appear.
                box->addItem(QStringLiteral("(yok)"), QString());
                for (const QString &source : m_doc.sourceNames())
                    box->addItem(source, source);
            }
            for (const auto &[text, value] : a.choices)
                box->addItem(QString::fromUtf8(text), QString::fromLatin1(value));
            // The typed text is written as it changes, and load sets the text directly, so a
            // format not among the choices still shows.
            if (a.kind == Kind::EditableChoice) {
                box->setEditable(true);
                connect(box, &QComboBox::currentTextChanged, this, [this, name](const QString &text) { apply(name, text); });
                load = [box, name](const QDomElement &e) { box->setCurrentText(e.attribute(name)); };
            } else {
                connect(box, &QComboBox::currentIndexChanged, this, [this, box, name] { apply(name, box->currentData().toString()); });
                load = [box, name, fallback](const QDomElement &e) {
                    // findData gives -1 for a value not among the choices, and max turns that into
                    // the first item; an absent HAlign looks up "haLeft" and lands on index 0.
                    box->setCurrentIndex(std::max(0, box->findData(e.attribute(name, fallback))));
                };
            }
            widget = box;
            break;
        }
        case Kind::Bits: {
            widget = new QWidget(page);
            widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            auto *row = new QHBoxLayout(widget);
            row->setContentsMargins(0, 0, 0, 0);
            // Shared between every toggle handler and the load function, which all need the full
            // list of boxes.
            auto boxes = std::make_shared<std::vector<std::pair<QCheckBox *, int>>>();
            for (const auto &[text, bit] : a.choices) {
                auto *box = new QCheckBox(QString::fromUtf8(text), widget);
                row->addWidget(box);
                boxes->push_back({box, QByteArray(bit).toInt()});
            }
            for (const auto &[box, bit] : *boxes) {
                connect(box, &QCheckBox::toggled, this, [this, boxes, name] {
                    // The whole mask is rebuilt from every box: Kalın and Altı çizili ticked give
                    // 1 | 4 = 5, written as "5".
                    int bits = 0;
                    for (const auto &[each, value] : *boxes)
                        bits |= each->isChecked() ? value : 0;
                    apply(name, QString::number(bits));
                });
            }
            load = [boxes, name](const QDomElement &e) {
                // An absent attribute reads as 0, leaving every box unticked.
                const int bits = int(number(e, name, 0));
                for (const auto &[box, bit] : *boxes)
                    box->setChecked(bits & bit);
            };
            break;
        }
        }
        if (a.objectName)
            widget->setObjectName(QString::fromLatin1(a.objectName));
        // A flag's checkbox carries its own label, so its row gets none.
        form->addRow(a.kind == Kind::Flag ? QString() : label, widget);
        editors.push_back({widget, load, a.memoOnly, a.groupHeaderOnly});
    }
    return page;
}

void PropertyPanel::apply(const QString &name, const QString &value)
{
    // Skips the writes that load fires during refresh, and edits made while nothing is selected.
    if (m_loading || m_doc.selected().isNull())
        return;
    if (!m_doc.setProperty(name, value))
        refresh();  // refused: the editor shows the value kept
}

void PropertyPanel::refresh()
{
    m_loading = true;
    const QDomElement e = m_doc.selected();
    if (e.isNull()) {
        m_selection->setText(QStringLiteral("Sayfa"));
        m_pages->setCurrentIndex(0);
    } else if (isBand(e)) {
        m_selection->setText(QStringLiteral("%1 — %2").arg(e.attribute(QStringLiteral("Name")), bandTitle(bandKind(e.tagName()))));
        m_pages->setCurrentIndex(2);
        for (const Editor &editor : m_bandEditors) {
            editor.load(e);
            // Rows marked groupHeaderOnly stay visible on other bands but cannot be edited.
            editor.widget->setEnabled(!editor.groupHeaderOnly || bandKind(e.tagName()) == BandKind::GroupHeader);
        }
    } else {
        m_selection->setText(QStringLiteral("%1 (%2)").arg(e.attribute(QStringLiteral("Name")), e.tagName()));
        m_pages->setCurrentIndex(1);
        const bool memo = objectKind(e.tagName()) == ObjectKind::Memo;
        for (const Editor &editor : m_objectEditors) {
            editor.load(e);
            // Every editor is loaded even when disabled, so a disabled row still shows the
            // element's value.
            editor.widget->setEnabled(memo || !editor.memoOnly);
        }
    }
    m_loading = false;
}

void PropertyPanel::editText()
{
    m_text->setFocus();
    m_text->selectAll();
}

void PropertyPanel::commitPendingEdit()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !m_pages->isAncestorOf(focused))
        return;
    // interpretText makes the box's value match its typed text before editingFinished, whose
    // handler reads value().
    if (auto *box = qobject_cast<QAbstractSpinBox *>(focused)) {
        box->interpretText();
        emit box->editingFinished();
    } else if (auto *line = qobject_cast<QLineEdit *>(focused)) {
        // Combo boxes, checkboxes and the text editor write as they change, so only spin boxes and
        // line edits can hold a value not yet written.
        emit line->editingFinished();
    }
}

}
