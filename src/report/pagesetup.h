#pragma once

#include <QSizeF>

class QWidget;

namespace report {

struct PageSettings
{
    QSizeF paperMm{210, 297};  // portrait size
    bool landscape = false;
    double marginMm = 10;
};

// Asks for paper, orientation and margins; false when cancelled. Works without any printer.
bool editPageSettings(QWidget *parent, PageSettings &settings);

}
