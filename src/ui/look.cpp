/*
 * Gives chosen widgets a drawn look through one shared proxy style instead of style sheets.
 * applyLook tags a widget with a Look value in a dynamic property and gives it the shared
 * LookStyle. Each LookStyle override checks that tag before it changes a metric, a hint or some
 * painting, and otherwise passes the call to the base style. installLook maps Windows font
 * families to installed substitutes and picks an icon theme when none is set. icon caches themed
 * icons and draws a lettered square for names the theme lacks. The rest builds pieces the entry
 * windows share: backgrounds, caption labels and the save/exit button bar.
 */
#include "look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QProxyStyle>
#include <QStyleOption>

namespace ui {
namespace {

// Name of the dynamic property that holds a widget's Look, stored as int(look) by applyLook.
const char *const kLookProperty = "velkoraLook";

// True only for a non-null widget tagged with exactly this look. Validity is checked first because
// an untagged widget would read as 0, which is Look::Grid, the first enumerator.
bool hasLook(const QWidget *widget, Look look)
{
    if (!widget)
        return false;
    const QVariant v = widget->property(kLookProperty);
    return v.isValid() && v.toInt() == int(look);
}

class LookStyle : public QProxyStyle
{
public:
    // A flat tool bar gets no item spacing, frame or margin, and its separators are 8 px. A framed
    // edit reports a 3 px frame so its text clears the frame drawn in drawPrimitive. Every other
    // metric comes from the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (hasLook(widget, Look::FlatToolBar)) {
            switch (metric) {
            case PM_ToolBarItemSpacing:
            case PM_ToolBarFrameWidth:
            case PM_ToolBarItemMargin:
                return 0;
            case PM_ToolBarSeparatorExtent:
                return 8;
            default:
                break;
            }
        }
        if (metric == PM_DefaultFrameWidth && hasLook(widget, Look::FramedEdit))
            return 3;  // the 2 px frame and 1 px inside it
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // The hint returns the colour as an int; rgba() keeps the alpha, so the colour read back
        // is opaque black.
        if (hint == SH_Table_GridLineColor && hasLook(widget, Look::Grid))
            return int(QColor(Qt::black).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Only the section's background and frame are replaced: silver fill and a grey outline.
        // The rectangle shrinks by one at the right and bottom so the outline stays inside the
        // section. The label is a separate control element, so the text is still drawn.
        if (element == CE_HeaderSection && hasLook(widget, Look::Grid)) {
            painter->fillRect(option->rect, kSilver);
            painter->setPen(QColor(128, 128, 128));
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        // A handle is painted by its splitter's style, for the splitter.
        if (element == CE_Splitter && hasLook(widget, Look::SplitterHandle)) {
            // The handle is a flat fill in the scroll-bar grey, with no grip drawn.
            painter->fillRect(option->rect, kScrollBar);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The tool bar's panel is not painted at all, so the parent's background shows through.
        if (element == PE_PanelToolBar && hasLook(widget, Look::FlatToolBar))
            return;
        // Both the panel and the frame element end in the same frame. Only the panel first fills
        // the base colour, so an editor that asks for just the frame keeps its own fill. hasLook
        // already ruled out a null widget, so reading its property below is fine.
        if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && hasLook(widget, Look::FramedEdit)) {
            if (element == PE_PanelLineEdit)
                painter->fillRect(option->rect, option->palette.base());
            const bool refused = widget->property("invalid").toBool();
            painter->setPen(QPen(refused ? QColor(0xc0, 0, 0) : kWindowFrame, 2));
            // A 2 px pen straddles its path. Insetting by 1 keeps the whole stroke inside the
            // rectangle, which gives the 2 px frame plus 1 px counted in pixelMetric.
            painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// One LookStyle for the whole program, made on first use and parented to the application so it is
// deleted with it. The QPointer becomes null if that object is ever deleted, and the next call
// then makes a new one.
QStyle *lookStyle()
{
    // Over whatever the application's style is; owned by the application.
    static QPointer<LookStyle> style;
    if (!style) {
        style = new LookStyle;
        style->setParent(qApp);
    }
    return style;
}

}

// The tag is set before setStyle, so the polish and first paint that follow already see it.
// QWidget::setStyle does not take ownership, which is why the style is parented to the application
// instead.
void applyLook(QWidget *widget, Look look)
{
    widget->setProperty(kLookProperty, int(look));
    widget->setStyle(lookStyle());
}

// A substitution is used only when the named family is not installed. The icon theme is replaced
// only when none is set or it is the bare "hicolor" fallback, so a desktop's own theme wins.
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

// Pixel size rather than point size, so text keeps the height the layouts were drawn for whatever
// the screen's dots per inch.
QFont font(const QString &family, int pixelSize, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A name the theme lacks is cached too, so its fallback is drawn once. For example, a missing
// "document-save" becomes a 64 px teal rounded square with a white bold "D". An empty name gives a
// square with no letter.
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
    // Painting must end before the pixmap is turned into an icon, so the icon holds the finished
    // picture.
    painter.end();
    const QIcon drawn(pixmap);
    cache.insert(name, drawn);
    return drawn;
}

}

namespace ui {

// Without auto-fill a child widget does not paint its Window colour, and the new palette would
// show nothing.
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
    // The background #646464 is the same grey as kWindowFrame (100, 100, 100).
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: #646464; }"));
    return label;
}

// The stretch added before the buttons pushes them to the right edge. Save comes first, so exit
// ends up at the far right.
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
        // Not auto-default, so neither button becomes the dialog's default button and Return in an
        // editor is not taken as a press.
        button->setAutoDefault(false);
        button->setFixedHeight(32);
        layout->addWidget(button);
    }
    return {panel, save, exit};
}

}
