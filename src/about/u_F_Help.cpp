/*
 * Builds the about dialog: a fixed table of caption and value rows is laid out as two columns of
 * selectable labels, and rows() returns the same table as text. The constructor measures every
 * caption and value with the label font first, so the value column and the window grow to fit the
 * installed font instead of clipping. The panel is resized last to cover the whole window. F_Help
 * holds a guarded pointer to the dialog.
 */
#include "u_F_Help.h"

#include <ui/look.h>

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <tuple>
#include <QPalette>

// As a QPointer it turns null once the dialog is deleted.
QPointer<TF_Help> F_Help;

namespace {

struct Row
{
    int row;
    const char *caption;
    const char *value;
};

// The row number decides the vertical place: row 1 at 40 pixels, each next one 20 lower.
const Row kRows[] = {
    {1, "Uygulama Geliştirme :", "Velkora Ekibi"},
    {2, "Uygulama Adı :", "Velkora "},
    {3, "Versiyon :", "1.0"},
    {4, "Lisans :", "Ücretsiz (Free)"},
    {5, "Yardım Tipi :", "Mail ile destek"},
    {6, "Mail Adresi :", "destek@velkora.example"},
    {7, "Web Sayfası :", "https://www.velkora.example"},
};

}

TF_Help::TF_Help(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Help"));
    setWindowTitle(QStringLiteral("Program Hakkında"));
    resize(617, 274);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 617, 274);
    ui::setBackground(panel, ui::kButtonFace);
    const QFont labelFont = ui::font(QStringLiteral("Courier New"), 19, true);
    // Values start at 280 pixels, or further right when the installed font's widest caption
    // would reach them ("Uygulama Geliştirme :" fills 240 pixels from 40 exactly).
    const QFontMetrics metrics(labelFont);
    int valueLeft = 280;
    for (const Row &row : kRows)
        valueLeft = std::max(valueLeft, 40 + metrics.horizontalAdvance(QString::fromUtf8(row.caption)) + 12);
    for (const Row &row : kRows) {
        const int top = 40 + (row.row - 1) * 20;
        // Each row gets two labels named by kind and row, such as "caption3" at 40 and "value3" at
        // valueLeft.
        for (const auto &[left, text, kind] :
             {std::tuple{40, row.caption, "caption"}, std::tuple{valueLeft, row.value, "value"}}) {
            auto *label = new QLabel(QString::fromUtf8(text), panel);
            label->setObjectName(QString::fromLatin1(kind) + QString::number(row.row));
            label->setFont(labelFont);
            label->setForegroundRole(QPalette::WindowText);
            label->move(left, top);
            label->adjustSize();
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
    }
    int widestValue = 0;
    for (const Row &row : kRows)
        widestValue = std::max(widestValue, metrics.horizontalAdvance(QString::fromUtf8(row.value)));
    // Widened to the widest value plus a 20-pixel margin, never narrower than the 617 pixels set
    // first.
    resize(std::max(width(), valueLeft + widestValue + 20), height());
    panel->resize(size());
}

// The kRows table as text pairs in table order, without the measured layout.
QList<QPair<QString, QString>> TF_Help::rows() const
{
    QList<QPair<QString, QString>> out;
    for (const Row &row : kRows)
        out.append({QString::fromUtf8(row.caption), QString::fromUtf8(row.value)});
    return out;
}
