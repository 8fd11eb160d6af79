#pragma once

#include "prepared.h"
#include "template.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <optional>

class QPageLayout;
class QWidget;

namespace report {

class DataSource;

// The report component: one loaded template, the data sources templates may name, and the
// commands to show the report in the preview or open the template in the designer.
class Report : public QObject
{
    Q_OBJECT

public:
    explicit Report(QObject *parent = nullptr);

    void addDataSource(DataSource *source) { m_sources.append(source); }
    QList<DataSource *> dataSources() const { return m_sources; }

    // Clears everything, then reads the template; a missing file leaves the report empty.
    bool loadFromFile(const QString &path, bool failIfMissing = false);
    Template &tpl() { return m_template; }
    // What the report is about (an account's name), shown after the report's name in the
    // preview's title and in an exported PDF's; loading a template clears it.
    void setSubject(const QString &subject) { m_subject = subject; }
    QString title() const;
    // Offers "E-posta ile gönder" in the preview, to address (may be empty: the user types one);
    // loading a template takes the offer back.
    void offerMail(const QString &address) { m_mailAddress = address; }
    // A value the template reads by name ([Devir]); loading a template clears them.
    void setVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }
    // Values every template may read, kept across loads (the business's own details); a value
    // set by setVariable under the same name wins.
    void setStandingVariables(const QVariantMap &variables) { m_standing = variables; }
    QVariantMap standingVariables() const { return m_standing; }

    PreparedReport prepare();
    // Lays the report out straight into a PDF, page by page: the memory of one page at any length.
    void exportPdf(const QString &path);
    // The same, appended to a document being written; returns the pages added.
    int appendTo(PdfBook &book);
    // Prepares and shows the preview, modal; returns when it closes.
    void showReport(bool clearLastReport = true, QWidget *parent = nullptr);
    // Opens the designer on the loaded template, modal.
    void designReport(bool modal = true, bool mdiChild = false, QWidget *parent = nullptr);

    // The pages of the last showReport, for whoever needs to look at them afterwards.
    const PreparedReport &lastReport() const { return m_last; }

private:
    PreparedReport prepareWithLayout(const QPageLayout *layout);
    QVariantMap allVariables() const
    {
        QVariantMap all = m_standing;
        all.insert(m_variables);
        return all;
    }

    Template m_template;
    QString m_subject;
    std::optional<QString> m_mailAddress;
    QVariantMap m_variables;
    QVariantMap m_standing;
    QList<DataSource *> m_sources;
    PreparedReport m_last;
};

}
