#pragma once

#include "prepared.h"

#include <QList>

namespace report {

class DataSource;
class Template;

// Lays a template out on pages with the rows of its data sources.
PreparedReport prepareReport(const Template &tpl, const QList<DataSource *> &sources);

}
