#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

namespace ui {

// Once at start: the Windows font names of the layouts resolve to installed equivalents, and
// icons come from the installed theme.
void installLook();

// A font of the layouts: a Windows family name, a character height in pixels.
QFont font(const QString &family, int pixelSize, bool bold = false);

// A themed icon, or a drawn fallback when the theme lacks it.
QIcon icon(const QString &name);

// Looks the busiest windows take from a style of ours instead of style sheets: a style sheet
// costs a parse and a polish of the widget and every child, on every window opened, and slows
// each paint.
enum class Look {
    Grid,           // a grid, its header or its corner: black grid lines, silver framed headings
    FlatToolBar,    // a tool bar or its separator: no frame, no spacing, 8 px separators
    SplitterHandle, // a splitter: light grey handles
    FramedEdit,     // a line editor: a 2 px dark frame, red while its input is refused
};
void applyLook(QWidget *widget, Look look);

}

namespace ui {

// Windows system colours the layouts name.
inline const QColor kButtonFace(240, 240, 240);
inline const QColor kLight3D(227, 227, 227);
inline const QColor kScrollBar(200, 200, 200);
inline const QColor kWindowFrame(100, 100, 100);
inline const QColor kTeal(0, 128, 128);
inline const QColor kSilver(192, 192, 192);
inline const QColor kMaroon(128, 0, 0);

// Fills the widget's background with colour.
void setBackground(QWidget *widget, const QColor &colour);

// The caption beside an editor of an entry window: white text on the dark window-frame colour.
QLabel *captionLabel(QWidget *parent, const QString &text, const QRect &geometry);

// The button bar along the bottom of an entry window ("Panel1"): "&Kaydet" and, at the far
// right, "&Çıkış". The bar takes the focus so that a window can open with no editor focused.
struct ButtonBar
{
    QWidget *panel;
    QPushButton *save;
    QPushButton *exit;
};
ButtonBar saveExitBar(QWidget *parent, const QRect &geometry);

}
