/*
 * Shows a modal form for paper size, orientation and margin, filled in from settings, and writes
 * the choices back into settings only when the dialog is accepted. Paper sizes are kept in
 * portrait form, with the narrow side as width, and orientation is a separate flag.
 */
#include "pagesetup.h"

#include <ui/modal.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace report {

bool editPageSettings(QWidget *parent, PageSettings &settings)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Sayfa Ayarları"));
    auto *form = new QFormLayout(&dialog);
    auto *paper = new QComboBox(&dialog);
    paper->addItem(QStringLiteral("A4 (210 × 297 mm)"), QSizeF(210, 297));
    paper->addItem(QStringLiteral("A5 (148 × 210 mm)"), QSizeF(148, 210));
    paper->addItem(QStringLiteral("A3 (297 × 420 mm)"), QSizeF(297, 420));
    paper->addItem(QStringLiteral("Letter (216 × 279 mm)"), QSizeF(215.9, 279.4));
    // The current paper is recognised by its narrow side alone, within 1 mm, so a stored Letter
    // width of 215.9 matches its entry. Example: paperMm 297×210 gives narrow 210, which picks A4
    // (width 210), not A3 (width 297). When nothing matches, the combo stays on its first entry.
    const double narrow = std::min(settings.paperMm.width(), settings.paperMm.height());
    for (int i = 0; i < paper->count(); ++i) {
        if (std::abs(paper->itemData(i).toSizeF().width() - narrow) < 1)
            paper->setCurrentIndex(i);
    }
    auto *orientation = new QComboBox(&dialog);
    orientation->addItems({QStringLiteral("Dikey"), QStringLiteral("Yatay")});
    // Index 1 is the landscape entry, and it is read back the same way after acceptance.
    orientation->setCurrentIndex(settings.landscape ? 1 : 0);
    auto *margin = new QDoubleSpinBox(&dialog);
    // The range is 0 to 50 mm, and the spin box clamps a stored margin that lies outside it.
    margin->setRange(0, 50);
    margin->setSuffix(QStringLiteral(" mm"));
    margin->setValue(settings.marginMm);
    form->addRow(QStringLiteral("Kağıt"), paper);
    form->addRow(QStringLiteral("Yön"), orientation);
    form->addRow(QStringLiteral("Kenar boşlukları"), margin);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // On cancel, settings is left exactly as it came in.
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return false;
    // The paper is stored in portrait form, and orientation goes into the landscape flag.
    settings.paperMm = paper->currentData().toSizeF();
    settings.landscape = orientation->currentIndex() == 1;
    settings.marginMm = margin->value();
    return true;
}

}
