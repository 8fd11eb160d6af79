#pragma once

#include "prepared.h"

#include <QList>
#include <QVariantMap>

#include <functional>

namespace report {

class DataSource;
class Template;

// A band bound to no data prints RowCount times, at most this many.
constexpr int kMaxRowCount = 100000;

// Lays a template out on pages with the rows of its data sources. Variables are what the program
// tells the template besides the rows (a statement's period and balance brought forward); a
// template names them as [Devir] or <Devir>, without regard to case.
PreparedReport prepareReport(const Template &tpl, const QList<DataSource *> &sources,
                             const QVariantMap &variables = {});

using PageSink = std::function<void(PreparedPage &&page)>;

// The same layout, handing each page to the sink as soon as it is finished and keeping none, so
// a statement of any length takes the memory of one page. A template that shows the page count
// is laid out twice; the first pass only measures. Returns the number of pages.
// knownTotal, when given, gets the page count before the first page is handed over (-1 when the
// template does not show it and it is known only at the end).
int streamReport(const Template &tpl, const QList<DataSource *> &sources, const QVariantMap &variables,
                 const PageSink &sink, int *knownTotal = nullptr);

}
