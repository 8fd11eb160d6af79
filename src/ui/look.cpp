#include "look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <QApplication>
#include <QHash>
#include <QWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace ui {

void installLook()
{
    // Liberation fonts are metric twins of Arial and Courier New; Tahoma is narrower than both; Liberation Sans keeps captions within their buttons.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setThemeName(QStringLiteral("oxygen"));
}

QFont font(const QString &family, int pixelSize, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QIcon icon(const QString &name)
{
    // Every window asks for the same few icons; each is looked up and decoded once.
    static QHash<QString, QIcon> cache;
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return *cached;
    QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull()) {
        cache.insert(name, themed);
        return themed;
    }
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 128, 128));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(4, 4, 56, 56, 10, 10);
    painter.setPen(Qt::white);
    painter.setFont(font(QStringLiteral("Tahoma"), 30, true));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, name.left(1).toUpper());
    painter.end();
    const QIcon drawn(pixmap);
    cache.insert(name, drawn);
    return drawn;
}

}

namespace ui {

void setBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel *captionLabel(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(4);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: #646464; }"));
    return label;
}

ButtonBar saveExitBar(QWidget *parent, const QRect &geometry)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(geometry);
    panel->setFocusPolicy(Qt::StrongFocus);
    setBackground(panel, kButtonFace);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addStretch();
    auto *save = new QPushButton(QStringLiteral("&Kaydet"), panel);
    save->setFixedWidth(114);
    save->setIcon(icon(QStringLiteral("document-save")));
    auto *exit = new QPushButton(QStringLiteral("&Çıkış"), panel);
    exit->setFixedWidth(109);
    exit->setIcon(icon(QStringLiteral("application-exit")));
    for (QPushButton *button : {save, exit}) {
        button->setFont(font(QStringLiteral("Tahoma"), 12, true));
        button->setAutoDefault(false);
        button->setFixedHeight(32);
        layout->addWidget(button);
    }
    return {panel, save, exit};
}

}
