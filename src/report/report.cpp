#include "report.h"

#include <QFile>
#include <QFileInfo>

#include "designer.h"
#include "engine.h"
#include "error.h"
#include "preview.h"

#include <ui/modal.h>

#include <QPageLayout>

namespace report {

Report::Report(QObject *parent)
    : QObject(parent)
{
}

bool Report::loadFromFile(const QString &path, bool failIfMissing)
{
    m_template.clear();
    m_subject.clear();
    m_mailAddress.reset();
    m_variables.clear();
    const bool found = m_template.load(path);
    if (!found && failIfMissing)
        throw Error(QStringLiteral("Rapor şablonu bulunamadı: %1").arg(path));
    return found;
}

PreparedReport Report::prepare()
{
    return prepareReport(m_template, m_sources, allVariables());
}

void Report::exportPdf(const QString &path)
{
    // Half a statement is worse than none: the book puts the file in place only when whole.
    PdfBook book(path, title());
    appendTo(book);
    book.finish();
}

int Report::appendTo(PdfBook &book)
{
    return streamReport(m_template, m_sources, allVariables(), [&book](PreparedPage &&page) { book.addPage(page); });
}

PreparedReport Report::prepareWithLayout(const QPageLayout *layout)
{
    if (layout) {
        // The page setup of the preview becomes the template's, for this and later previews.
        const QSizeF size = layout->pageSize().size(QPageSize::Millimeter);
        const bool landscape = layout->orientation() == QPageLayout::Landscape;
        const QMarginsF margins = layout->margins(QPageLayout::Millimeter);
        for (QDomElement page : m_template.pages()) {
            setNumber(page, QStringLiteral("PaperWidth"), landscape ? size.height() : size.width());
            setNumber(page, QStringLiteral("PaperHeight"), landscape ? size.width() : size.height());
            page.setAttribute(QStringLiteral("Orientation"), landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
            setNumber(page, QStringLiteral("LeftMargin"), margins.left());
            setNumber(page, QStringLiteral("RightMargin"), margins.right());
            setNumber(page, QStringLiteral("TopMargin"), margins.top());
            setNumber(page, QStringLiteral("BottomMargin"), margins.bottom());
        }
    }
    m_last = prepare();
    return m_last;
}

void Report::showReport(bool clearLastReport, QWidget *parent)
{
    // Every showing prepares anew; nothing of an earlier one is kept.
    Q_UNUSED(clearLastReport);
    m_last = PreparedReport();
    PreviewWindow preview(PreparedReport(), [this](const QPageLayout *layout) { return prepareWithLayout(layout); }, parent);
    preview.setWindowTitle(title());
    if (m_mailAddress)
        preview.offerMail(*m_mailAddress);
    // Laid out into the window: a statement of any length shows its first page at once.
    preview.layOut([this](const PageSink &sink, int *knownTotal) {
        return streamReport(m_template, m_sources, allVariables(), sink, knownTotal);
    });
    ui::execModal(&preview);
    if (preview.failure())
        std::rethrow_exception(preview.failure());
    m_last = preview.takeReport();
}

QString Report::title() const
{
    // The template's own name, else its file's; what the report is about after it.
    QString name = m_template.root().attribute(QStringLiteral("ReportOptions.Name"));
    if (name.isEmpty())
        name = QFileInfo(m_template.fileName()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("Rapor");
    return m_subject.isEmpty() ? name : name + QStringLiteral(" - ") + m_subject;
}

void Report::designReport(bool modal, bool mdiChild, QWidget *parent)
{
    Q_UNUSED(modal);
    Q_UNUSED(mdiChild);
    // Text variables only: a picture's bytes are no text to place.
    QStringList variables;
    for (auto it = m_standing.cbegin(); it != m_standing.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QByteArray)
            variables.append(it.key());
    }
    DesignerWindow designer(m_template, m_sources, parent, variables);
    ui::execModal(&designer);
}

}
