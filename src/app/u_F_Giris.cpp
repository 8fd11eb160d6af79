#include "u_F_Giris.h"

#include "u_L_AnaMenu.h"

#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/codec.h>
#include <fb/error.h>
#include <ui/appfolder.h>
#include <ui/dbeditors.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/look.h>

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>

QPointer<TF_Giris> F_Giris;

namespace {

QLabel *caption(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}

TF_Giris::TF_Giris(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("F_Giris"));
    setWindowTitle(QStringLiteral("Velkora Free"));
    setFixedSize(617, 382);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));
    ui::setBackground(this, ui::kLight3D);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(rect());
    Panel1->setFocusPolicy(Qt::StrongFocus);

    cxLabel2 = new QLabel(QStringLiteral("Velkora Free"), Panel1);
    cxLabel2->setGeometry(0, 0, width(), 40);
    cxLabel2->setAlignment(Qt::AlignCenter);
    cxLabel2->setFont(ui::font(QStringLiteral("Tahoma"), 16, true));
    ui::setBackground(cxLabel2, ui::kScrollBar);

    cxLabel1 = caption(Panel1, QStringLiteral("Database"), QRect(28, 55, 100, 35));
    cxComboBox1 = new QComboBox(Panel1);
    cxComboBox1->setEditable(true);
    cxComboBox1->setGeometry(127, 55, 442, 35);
    cxLabel3 = caption(Panel1, QStringLiteral("Kullanıcı"), QRect(28, 96, 100, 35));
    cxTextEdit1 = new QLineEdit(Panel1);
    cxTextEdit1->setGeometry(127, 96, 121, 35);
    cxLabel4 = caption(Panel1, QStringLiteral("Şİfre"), QRect(28, 136, 100, 35));
    cxTextEdit2 = new QLineEdit(Panel1);
    cxTextEdit2->setGeometry(127, 136, 121, 35);
    cxTextEdit2->setEchoMode(QLineEdit::Password);
    // Without a data module there is nothing to bind to; the user can only leave.
    cxDBCheckBox1 = dm ? new ui::DbCheckBox(dm->ds_Ayar, QStringLiteral("BENI_HATIRLA"), QStringLiteral("Beni hatırla"), Panel1)
                       : nullptr;
    if (cxDBCheckBox1) {
        cxDBCheckBox1->setGeometry(24, 184, 249, 30);
        cxDBCheckBox1->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    }

    cxButton1 = new QPushButton(QStringLiteral("Giriş"), Panel1);
    cxButton1->setGeometry(24, 224, 113, 65);
    cxButton2 = new QPushButton(QStringLiteral("Çıkış"), Panel1);
    cxButton2->setGeometry(152, 224, 113, 65);
    for (QPushButton *button : {cxButton1, cxButton2}) {
        button->setFont(ui::font(QStringLiteral("Tahoma"), 15, true));
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    cxButton1->setIcon(ui::icon(QStringLiteral("dialog-ok")));
    cxButton2->setIcon(ui::icon(QStringLiteral("application-exit")));
    cxButton1->setIconSize(QSize(24, 24));
    cxButton2->setIconSize(QSize(24, 24));

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(352, 104, 129, 129);
    Image1->setPixmap(ui::icon(QStringLiteral("dialog-password")).pixmap(128, 128));
    Image1->setAlignment(Qt::AlignCenter);

    setTabOrder(cxButton1, cxButton2);
    setTabOrder(cxButton2, cxComboBox1);
    setTabOrder(cxComboBox1, cxTextEdit1);
    setTabOrder(cxTextEdit1, cxTextEdit2);
    if (cxDBCheckBox1)
        setTabOrder(cxTextEdit2, cxDBCheckBox1);

    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &TF_Giris::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &TF_Giris::cxButton2Click));

    if (dm) {
        FormCreate();
    } else {
        cxButton1->setEnabled(false);
        ui::dialogs().message(this, QStringLiteral("Database bağlantısı kurulamadı"));
    }
}

QStringList TF_Giris::readDatabaseList(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = fb::cp1254::decode(bytes);
    }
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A final line end does not start another entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TF_Giris::FormCreate()
{
    try {
        ScratchText5 = ui::appFolder() + QStringLiteral("/Database.txt");
        QFile file(ScratchText5);
        if (!file.open(QIODevice::ReadOnly))
            throw fb::Error(QStringLiteral("%1 okunamadı.").arg(ScratchText5));
        const QStringList entries = readDatabaseList(file.readAll());
        cxComboBox1->clear();
        cxComboBox1->addItems(entries);
        if (entries.isEmpty())
            throw fb::Error(QStringLiteral("%1 boş.").arg(ScratchText5));
        cxComboBox1->setCurrentIndex(0);
        cxComboBox1->setEditText(entries.first());
        ScratchText5 = entries.first();
        dm->IBDatabase->setDatabaseName(ScratchText5);
        dm->IBDatabase->connect();
        dm->IBTransaction->start();
    } catch (const std::exception &) {
        ui::dialogs().message(this, QStringLiteral("Database bağlantısı kurulamadı"));
    }
    Panel1->setFocus();
    ui::guarded(this, [this] {
        dm->Ayar->open();
        dm->T_Kullanici->open();
        if (dm->AyarBENI_HATIRLA->asString() == QStringLiteral("True")) {
            cxTextEdit1->setText(dm->AyarKULLANICI->asString());
            cxTextEdit2->setText(dm->AyarSIFRE->asString());
        } else {
            cxTextEdit1->setFocus();
        }
    });
}

void TF_Giris::cxButton1Click()
{
    if (!dm->IBDatabase->isConnected())
        throw fb::Error(QStringLiteral("Veritabanı bağlantısı yok; giriş yapılamaz. Database.txt dosyasının ilk satırındaki "
                                       "veritabanı yolunu denetleyin ve programı yeniden başlatın."));
    if (!dm->T_Kullanici->locate(QStringLiteral("KULLANICI"), cxTextEdit1->text())) {
        ui::dialogs().message(this, QStringLiteral("Kullanıcı tanımsız"));
        return;
    }
    if (cxTextEdit2->text() != dm->T_KullaniciSIFRE->asString()) {
        ui::dialogs().message(this, QStringLiteral("Şifre tanımsız"));
        return;
    }
    CurrentUserId = QString::number(dm->T_KullaniciID->asInteger());
    const bool remember = dm->AyarBENI_HATIRLA->asString() == QStringLiteral("True");
    dm->Ayar->edit();
    dm->AyarKULLANICI->setValue(remember ? cxTextEdit1->text() : QString());
    dm->AyarSIFRE->setValue(remember ? cxTextEdit2->text() : QString());
    dm->Ayar->post();
    // AYAR is one row for every user: left uncommitted, it would refuse every other user's login
    // until this user saved something.
    dm->IBTransaction->commitRetaining();
    m_loggedIn = true;
    accept();
}

void TF_Giris::cxButton2Click()
{
    EndProgram();
    QDialog::done(QDialog::Rejected);
}

void TF_Giris::keyPressEvent(QKeyEvent *event)
{
    // Neither button answers Enter or Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Giris::reject()
{
    // Closed by the window manager before a login: nobody may reach the main window.
    if (!m_loggedIn)
        EndProgram();
    QDialog::reject();
}
