/*
 * Marks an editor whose input was refused and shows the reason in a label next to it. The reason
 * is kept in the editor's "inputProblem" property and the red look in its "invalid" property,
 * which the editor style sheet selects on. A ProblemHint label belongs to the editor's window and
 * follows the editor's moves, resizes, shows and hides. showInputProblem, clearInputProblem and
 * the lookups all work through these properties and hintOf. CodePageValidator uses them to refuse,
 * as the user types, characters that code page 1254 lacks.
 */
#include "inputhint.h"

#include <fb/codec.h>

#include <algorithm>

#include <QLineEdit>
#include <QStyle>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace ui {
namespace {

const char *const kProblemProperty = "inputProblem";

void setProblem(QWidget *editor, const QString &text, bool shown)
{
    // Setting the same text and look again does nothing, which spares a repolish on every key
    // stroke the validator checks.
    if (editor->property(kProblemProperty).toString() == text && editor->property("invalid").toBool() == shown)
        return;
    editor->setProperty(kProblemProperty, text);
    editor->setProperty("invalid", shown);
    // The style sheet selects on the property; it is read again only when polished anew.
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
    editor->update();
}

// The reason under the editor, where the user looks, for as long as the input is wrong: a
// tooltip would vanish with the next key or the next field.
class ProblemHint : public QLabel
{
public:
    ProblemHint(QWidget *editor)
        : QLabel(editor->window())
        , m_editor(editor)
    {
        setObjectName(QStringLiteral("inputProblemHint"));
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        // Clicks pass through to the fields the label covers.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setStyleSheet(QStringLiteral("QLabel { background: #fff3f3; color: #a00000; border: 1px solid #c00000; "
                                     "padding: 2px 4px; font-weight: normal; }"));
        editor->installEventFilter(this);
    }

    const QWidget *editor() const { return m_editor; }

    void say(const QString &text)
    {
        setText(text);
        place();
        // A hint for a hidden editor stays hidden until the editor's Show event.
        setVisible(m_editor->isVisible());
        raise();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Show:
            // On Show, the hint comes back only while a problem shown in red is still recorded; a
            // quiet or cleared one keeps it hidden.
            if (!inputProblem(m_editor).isEmpty() && m_editor->property("invalid").toBool())
                show();
            place();
            raise();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
        // Returning false lets the editor still get every event watched here.
        return false;
    }

private:
    void place()
    {
        QWidget *window = parentWidget();
        // m_editor is a QPointer, and the hint is deleted only later, so the editor may already be
        // gone.
        if (!m_editor)
            return;
        const QPoint topLeft = m_editor->mapTo(window, QPoint(0, 0));
        // Beside the editor where the window has room, so it hides no other field; else under it.
        const int besideX = topLeft.x() + m_editor->width() + 6;
        const int besideWidth = std::min(window->width() - besideX - 6, 340);
        // For example, in an 800-pixel window, an editor at x 100 that is 200 wide gives besideX
        // 306 and 340 pixels of room, so the hint goes beside it. With less than 180 pixels of
        // room, it goes under.
        if (besideWidth >= 180) {
            const int height = std::max(heightForWidth(besideWidth), m_editor->height());
            setGeometry(besideX, std::clamp(topLeft.y(), 0, std::max(0, window->height() - height)), besideWidth, height);
            return;
        }
        const int width = std::min(std::max(m_editor->width(), 280), std::max(window->width() - 8, 80));
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        QPoint at(topLeft.x(), topLeft.y() + m_editor->height() + 1);
        // When the hint would run past the bottom of the window, it goes above the editor instead.
        if (at.y() + height > window->height())
            at.setY(topLeft.y() - height - 1);
        at.setX(std::clamp(at.x(), 4, std::max(4, window->width() - width - 4)));
        setGeometry(QRect(at, QSize(width, height)));
    }

    QPointer<QWidget> m_editor;
};

ProblemHint *hintOf(const QWidget *editor)
{
    // Every ProblemHint is made as a direct child of its editor's window, so only those are
    // searched. Because showInputProblem reuses the one it finds, each editor has at most one
    // hint.
    for (QLabel *label : editor->window()->findChildren<QLabel *>(QStringLiteral("inputProblemHint"), Qt::FindDirectChildrenOnly)) {
        auto *hint = dynamic_cast<ProblemHint *>(label);
        if (hint && hint->editor() == editor)
            return hint;
    }
    return nullptr;
}

}

const QString kEditorStyle = QStringLiteral(
    "QLineEdit, QPlainTextEdit, QDateEdit, QComboBox { border: 2px solid #646464; background: white; padding: 1px; }"
    "QLineEdit:focus, QPlainTextEdit:focus, QDateEdit:focus, QComboBox:focus "
    "{ border: 2px solid #434e54; background: #e3e3e3; color: #800000; font-weight: bold; }"
    // Refused input stays red with the focus in it too.
    "*[invalid=\"true\"], QLineEdit[invalid=\"true\"]:focus, QPlainTextEdit[invalid=\"true\"]:focus, "
    "QDateEdit[invalid=\"true\"]:focus, QComboBox[invalid=\"true\"]:focus { border: 2px solid #c00000; }");

void showInputProblem(QWidget *editor, const QString &text, bool quiet)
{
    // Quiet still records the text for inputProblem and firstInputProblem, but sets invalid to
    // false, so there is no red border and no hint.
    setProblem(editor, text, !quiet);
    if (quiet)
        return;
    ProblemHint *hint = hintOf(editor);
    if (!hint) {
        hint = new ProblemHint(editor);
        // The hint lives in the window; it goes with the editor.
        QObject::connect(editor, &QObject::destroyed, hint, &QObject::deleteLater);
    }
    hint->say(text);
}

void clearInputProblem(QWidget *editor)
{
    // The hint is hidden even when no problem is recorded; the properties are cleared only when
    // one is.
    if (ProblemHint *hint = hintOf(editor))
        hint->hide();
    if (inputProblem(editor).isEmpty())
        return;
    setProblem(editor, QString(), false);
}

QWidget *problemHint(const QWidget *editor)
{
    ProblemHint *hint = hintOf(editor);
    return hint && !hint->isHidden() ? hint : nullptr;
}

QString inputProblem(const QWidget *editor)
{
    return editor->property(kProblemProperty).toString();
}

QWidget *firstInputProblem(const QWidget *window)
{
    // All descendants are searched, and a quiet problem is recorded too, so it counts here.
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!inputProblem(child).isEmpty())
            return child;
    }
    return nullptr;
}

QString codePageProblem(const QString &caption, const QString &character)
{
    // An empty caption gives the sentence with no "caption: " prefix.
    return QStringLiteral("%1\"%2\" karakteri Türkçe kod sayfasında (1254) yok; yazılamaz.")
        .arg(caption.isEmpty() ? QString() : caption + QStringLiteral(": "), character);
}

CodePageValidator::CodePageValidator(QLineEdit *edit, const QString &caption)
    : QValidator(edit)
    , m_edit(edit)
    , m_caption(caption)
{
}

QValidator::State CodePageValidator::validate(QString &input, int &) const
{
    const QString bad = fb::cp1254::firstUnmappableCharacter(input);
    if (bad.isEmpty()) {
        // The refusal is over once text is taken again; a problem of another kind stays.
        if (!m_shown.isEmpty() && inputProblem(m_edit) == m_shown)
            clearInputProblem(m_edit);
        m_shown.clear();
        return Acceptable;
    }
    m_shown = codePageProblem(m_caption, bad);
    showInputProblem(m_edit, m_shown);
    // Invalid makes the line edit refuse the change, so the character never enters the text. The
    // message stays until a later accepted text clears it.
    return Invalid;
}

}
