#pragma once

#include "prepared.h"

#include <QList>

namespace report {

class DataSource;
class Template;

// A band bound to no data prints RowCount times, at most this many.
constexpr int kMaxRowCount = 100000;

// Lays a template out on pages with the rows of its data sources.
PreparedReport prepareReport(const Template &tpl, const QList<DataSource *> &sources);

}
