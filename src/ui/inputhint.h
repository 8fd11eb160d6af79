#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

class QWidget;

namespace ui {

// Says why typed input was refused without a modal box: the reason under the editor and a red
// frame, until the input is right again. The editor keeps the focus and every key the user types.
// Quiet: kept for the save to find, not shown yet (input still being typed).
void showInputProblem(QWidget *editor, const QString &text, bool quiet = false);
void clearInputProblem(QWidget *editor);
// The problem an editor shows now; empty when none.
QString inputProblem(const QWidget *editor);
// The label that says it under the editor while it shows; nullptr when none does.
QWidget *problemHint(const QWidget *editor);
// The first editor under window that shows a problem, or nullptr.
QWidget *firstInputProblem(const QWidget *window);

// Refuses, as it is typed or pasted, text with a character code page 1254 cannot hold: the text
// does not change and the problem is shown under the editor.
class CodePageValidator : public QValidator
{
public:
    CodePageValidator(QLineEdit *edit, const QString &caption);
    void setCaption(const QString &caption) { m_caption = caption; }
    State validate(QString &input, int &pos) const override;

private:
    QLineEdit *m_edit;
    QString m_caption;
    mutable QString m_shown;
};

// "Cari Adı: "₺" karakteri Türkçe kod sayfasında (1254) yok; yazılamaz."
QString codePageProblem(const QString &caption, const QString &character);

// Editors of the entry windows: thick border; while focused light 3-D with bold maroon text;
// red while their input is refused.
extern const QString kEditorStyle;

}
