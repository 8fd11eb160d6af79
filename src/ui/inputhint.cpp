#include "inputhint.h"

#include <fb/codec.h>

#include <QLineEdit>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

namespace ui {
namespace {

const char *const kProblemProperty = "inputProblem";

void setProblem(QWidget *editor, const QString &text, bool shown)
{
    if (editor->property(kProblemProperty).toString() == text && editor->property("invalid").toBool() == shown)
        return;
    editor->setProperty(kProblemProperty, text);
    editor->setProperty("invalid", shown);
    // The style sheet selects on the property; it is read again only when polished anew.
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
    editor->update();
}

}

const QString kEditorStyle = QStringLiteral(
    "QLineEdit, QPlainTextEdit, QDateEdit, QComboBox { border: 2px solid #646464; background: white; padding: 1px; }"
    "QLineEdit:focus, QPlainTextEdit:focus, QDateEdit:focus, QComboBox:focus "
    "{ border: 2px solid #434e54; background: #e3e3e3; color: #800000; font-weight: bold; }"
    "*[invalid=\"true\"] { border: 2px solid #c00000; }");

void showInputProblem(QWidget *editor, const QString &text, bool quiet)
{
    setProblem(editor, text, !quiet);
    if (!quiet && editor->isVisible())
        // As rich text the tip wraps its lines instead of running off the screen.
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>"), editor);
}

void clearInputProblem(QWidget *editor)
{
    if (inputProblem(editor).isEmpty())
        return;
    setProblem(editor, QString(), false);
    QToolTip::hideText();
}

QString inputProblem(const QWidget *editor)
{
    return editor->property(kProblemProperty).toString();
}

QWidget *firstInputProblem(const QWidget *window)
{
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!inputProblem(child).isEmpty())
            return child;
    }
    return nullptr;
}

QString codePageProblem(const QString &caption, const QString &character)
{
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
    return Invalid;
}

}
