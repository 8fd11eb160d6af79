/*
 * Lets the user edit the business's details and logo in one dialog and save them together. The
 * constructor builds one line edit per entry of data::kCompanyFields and fills them from
 * data::readCompany; the logo bytes are held in m_logo. The logo buttons change only m_logo and
 * the preview, and nothing reaches the database until saveClick. saveClick writes the details and
 * logo, commits, has the data module reload the company and closes the dialog.
 */
#include "u_F_Firma.h"

#include <data/company.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/inputhint.h>
#include <ui/look.h>
#include <ui/smallfile.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TF_Firma::TF_Firma(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_Firma"));
    setWindowTitle(QStringLiteral("Firma Bilgileri"));
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    auto *form = new QFormLayout;
    // The loop sets the order of editors, and the read and save loops below rely on it: editors[i]
    // always belongs to kCompanyFields[i].
    for (const data::CompanyField &field : data::kCompanyFields) {
        auto *edit = new QLineEdit(this);
        // The column name becomes the object name, and the maximum length comes from the field's
        // size, so typing stops at the width the field allows.
        edit->setObjectName(QString::fromLatin1(field.column));
        edit->setMaxLength(field.size);
        edit->setMinimumWidth(420);
        edit->setValidator(new ui::CodePageValidator(edit, QString::fromUtf8(field.caption)));
        form->addRow(QString::fromUtf8(field.caption), edit);
        editors.append(edit);
    }
    logo = new QLabel(this);
    logo->setFixedSize(200, 100);
    logo->setAlignment(Qt::AlignCenter);
    logo->setFrameShape(QFrame::StyledPanel);
    chooseLogoButton = new QPushButton(QStringLiteral("Logo Seç…"), this);
    removeLogoButton = new QPushButton(QStringLiteral("Logoyu Kaldır"), this);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(chooseLogoButton);
    logoButtons->addWidget(removeLogoButton);
    logoButtons->addStretch(1);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(logo);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch(1);
    form->addRow(QStringLiteral("Logo"), logoRow);

    saveButton = new QPushButton(QStringLiteral("Kaydet"), this);
    exitButton = new QPushButton(QStringLiteral("Çıkış"), this);
    saveButton->setIcon(ui::icon(QStringLiteral("document-save")));
    exitButton->setIcon(ui::icon(QStringLiteral("application-exit")));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(chooseLogoButton, &QPushButton::clicked, this, ui::handler(this, &TF_Firma::chooseLogoClick));
    connect(removeLogoButton, &QPushButton::clicked, this, ui::handler(this, &TF_Firma::removeLogoClick));
    connect(saveButton, &QPushButton::clicked, this, ui::handler(this, &TF_Firma::saveClick));
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // The read runs under ui::guarded, so a failed read still leaves a working dialog with empty
    // fields. showLogo runs outside the guard and then shows "(logo yok)".
    ui::guarded(this, [this] {
        const data::Company company = data::readCompany(*dm->IBDatabase);
        for (qsizetype i = 0; i < editors.size(); ++i)
            editors.at(i)->setText(company.text.value(QString::fromLatin1(data::kCompanyFields[i].column)));
        m_logo = company.logo;
    });
    showLogo();
}

void TF_Firma::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    editors.first()->setFocus();
}

void TF_Firma::showLogo()
{
    QImage image;
    // Non-empty bytes that fail to decode show a different note from no logo at all. The image is
    // scaled into the label minus 8 pixels, so a 200×100 label gets at most 192×92 and keeps its
    // aspect ratio.
    if (!m_logo.isEmpty() && image.loadFromData(m_logo))
        logo->setPixmap(QPixmap::fromImage(image.scaled(logo->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        logo->setText(m_logo.isEmpty() ? QStringLiteral("(logo yok)") : QStringLiteral("(okunamayan resim)"));
    // Remove is offered only while there are logo bytes to remove.
    removeLogoButton->setEnabled(!m_logo.isEmpty());
}

void TF_Firma::chooseLogoClick()
{
    const std::optional<QString> file = ui::dialogs().fileName(this, false, QStringLiteral("Logo Seç"), QString(),
                                                               QStringLiteral("Resim (*.png *.jpg *.jpeg)"));
    // A cancelled file dialog changes nothing.
    if (!file)
        return;
    // Files over kMaxLogoBytes (2 MiB) or files that cannot be read come back with a problem text,
    // which is shown instead.
    const ui::SmallFile read = ui::readSmallFile(*file, kMaxLogoBytes);
    if (!read.ok()) {
        ui::dialogs().message(this, read.problem);
        return;
    }
    QImage image;
    // The bytes are decoded once here, so that m_logo is only ever replaced by data that showLogo
    // can draw.
    if (!image.loadFromData(read.bytes)) {
        ui::dialogs().message(this, QStringLiteral("%1 bir PNG ya da JPEG resmi olarak okunamadı.").arg(*file));
        return;
    }
    m_logo = read.bytes;
    showLogo();
}

void TF_Firma::removeLogoClick()
{
    m_logo.clear();
    showLogo();
}

void TF_Firma::saveClick()
{
    data::Company company;
    // Builds the record from scratch, keyed by each field's column. The logo goes in as it stands,
    // which may be empty.
    for (qsizetype i = 0; i < editors.size(); ++i)
        company.text.insert(QString::fromLatin1(data::kCompanyFields[i].column), editors.at(i)->text());
    company.logo = m_logo;
    // Any failure in writing or committing rolls the transaction back and rethrows, so the dialog
    // stays open with the user's edits.
    try {
        data::writeCompany(*dm->IBDatabase, company);
        dm->IBTransaction->commitRetaining();
    } catch (...) {
        dm->IBTransaction->rollbackRetaining();
        throw;
    }
    // The data module reloads the company only after a successful commit, and then the dialog
    // closes as accepted.
    dm->loadCompany();
    accept();
}
