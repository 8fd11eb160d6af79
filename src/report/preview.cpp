/*
 * Shows a PreparedReport as a column of pages that can be printed, exported as PDF, reset to other
 * page settings, saved, opened, paged through, zoomed and searched. PagesView paints from a report
 * it does not own: it points at PreviewWindow's m_report, and each replacement of m_report is
 * followed by reportChanged, or by pagesAdded while laying out. That refreshes the view, the page
 * count and the search position. layOut clears the report and schedules runLayout on the event
 * loop, where pages arrive through a sink, and the whole-report actions stay disabled until it
 * returns. The scroll position decides which page counts as current.
 */
#include "preview.h"

#include <QDir>

#include "error.h"
#include "pagesetup.h"

#include <ui/dialogs.h>
#include <ui/mail.h>
#include <ui/smallfile.h>
#include <ui/errorreport.h>
#include <ui/look.h>
#include <ui/modal.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {
namespace {

// The gap in pixels around and between pages, the same at every zoom.
constexpr int kGap = 16;

}

PagesView::PagesView(QWidget *parent)
    : QWidget(parent)
{
    // The grey background fills the space around the pages.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
}

// The view does not own the report and reads it on every paint, so the caller must keep it alive
// and call setReport again after pages change, which resizes the view. Any search highlight is
// dropped.
void PagesView::setReport(const PreparedReport *report)
{
    m_report = report;
    m_highlightPage = -1;
    resize(sizeHint());
    update();
}

void PagesView::setZoom(double zoom)
{
    // Zoom is kept between 10% and 800%.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    update();
}

// The width is the widest page plus a gap on each side, and the height adds a gap before each page
// and one after the last. Example: two 794×1123 pages at zoom 1 give 826×2294.
QSize PagesView::sizeHint() const
{
    if (!m_report)
        return {100, 100};
    double width = 0;
    double height = kGap;
    for (int i = 0; i < m_report->pageCount(); ++i) {
        const QSizeF size = m_report->pageSizePx(i) * m_zoom;
        width = std::max(width, size.width());
        height += size.height() + kGap;
    }
    return QSize(int(width) + 2 * kGap, int(height));
}

QRect PagesView::pageRect(int page) const
{
    if (!m_report)
        return {};
    // Each earlier page's height is truncated to whole pixels before the gap is added.
    int y = kGap;
    for (int i = 0; i < page; ++i)
        y += int(m_report->pageSizePx(i).height() * m_zoom) + kGap;
    const QSizeF size = m_report->pageSizePx(page) * m_zoom;
    // The page is centred horizontally but never closer than kGap to the left edge.
    const int x = std::max(kGap, (width() - int(size.width())) / 2);
    return QRect(x, y, int(size.width()), int(size.height()));
}

// A y in the gap below a page still belongs to that page, and anything past the last page gives
// the last page. With no report the result is 0.
int PagesView::pageAt(int y) const
{
    if (!m_report)
        return 0;
    for (int i = 0; i < m_report->pageCount(); ++i) {
        if (y < pageRect(i).bottom() + kGap)
            return i;
    }
    return std::max(0, m_report->pageCount() - 1);
}

void PagesView::setHighlight(int page, const QRectF &rect)
{
    m_highlightPage = page;
    m_highlight = rect;
    update();
}

void PagesView::paintEvent(QPaintEvent *event)
{
    if (!m_report)
        return;
    QPainter painter(this);
    for (int i = 0; i < m_report->pageCount(); ++i) {
        const QRect r = pageRect(i);
        // Only pages whose rectangle, grown by 4 px for the shadow, meets the damaged area are
        // painted.
        if (!r.adjusted(-4, -4, 4, 4).intersects(event->rect()))
            continue;
        // A dark shadow offset by 3 px, then white paper, then the report in page-local
        // coordinates, clipped to the page.
        painter.fillRect(r.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(r, Qt::white);
        painter.save();
        painter.translate(r.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), r.size()));
        m_report->paintPage(painter, i, m_zoom);
        if (i == m_highlightPage) {
            // paintPage restores the painter when it returns, so the highlight, which is in report
            // pixels, is scaled by the zoom here.
            painter.scale(m_zoom, m_zoom);
            painter.fillRect(m_highlight, QColor(255, 255, 0, 110));
        }
        painter.restore();
    }
}

// prepare rebuilds the report for a given page layout and is called by pageSetup; when it is
// empty, page setup does nothing.
PreviewWindow::PreviewWindow(PreparedReport report, std::function<PreparedReport(const QPageLayout *)> prepare, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_report(std::move(report))
    , m_prepare(std::move(prepare))
{
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(QStringLiteral("Önizleme"));
    resize(1000, 750);
    setWindowState(Qt::WindowMaximized);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a toolbar action whose trigger runs slot through ui::guarded, with the shortcut shown
    // in the tooltip.
    auto add = [this](const QString &text, const QString &icon, auto slot, const QKeySequence &key = {}, bool iconOnly = false) {
        QAction *action = m_toolBar->addAction(ui::icon(icon), text);
        action->setShortcut(key);
        action->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        connect(action, &QAction::triggered, this, [this, slot] { ui::guarded(this, [&] { slot(); }); });
        // Navigation and zoom show their icons only, so that the whole bar fits a 1366 px screen.
        if (iconOnly) {
            if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        return action;
    };
    // These five actions are the ones disabled while a layout runs; offerMail adds its action
    // before the third of them.
    m_wholeReportActions = {
        add(QStringLiteral("Yazdır"), QStringLiteral("document-print"), [this] { printReport(); }, QKeySequence::Print),
        add(QStringLiteral("PDF"), QStringLiteral("application-pdf"), [this] { exportPdf(); }),
        add(QStringLiteral("Sayfa Ayarları"), QStringLiteral("document-properties"), [this] { pageSetup(); }),
        add(QStringLiteral("Kaydet"), QStringLiteral("document-save"), [this] { saveReport(); }, QKeySequence::Save),
        add(QStringLiteral("Aç"), QStringLiteral("document-open"), [this] { openReport(); }, QKeySequence::Open)};
    m_toolBar->addSeparator();
    add(QStringLiteral("İlk"), QStringLiteral("go-first"), [this] { goToPage(0); }, QKeySequence(Qt::CTRL | Qt::Key_Home), true);
    add(QStringLiteral("Önceki"), QStringLiteral("go-previous"), [this] { goToPage(currentPage() - 1); }, QKeySequence(Qt::Key_PageUp), true);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setMinimum(1);
    m_pageBox->setFixedWidth(70);
    m_toolBar->addWidget(m_pageBox);
    m_pageCount = new QLabel(this);
    m_toolBar->addWidget(m_pageCount);
    add(QStringLiteral("Sonraki"), QStringLiteral("go-next"), [this] { goToPage(currentPage() + 1); }, QKeySequence(Qt::Key_PageDown), true);
    add(QStringLiteral("Son"), QStringLiteral("go-last"), [this] { goToPage(m_report.pageCount() - 1); }, QKeySequence(Qt::CTRL | Qt::Key_End), true);
    m_toolBar->addSeparator();
    // Each zoom step divides or multiplies by 1.25, so 100% becomes 80% or 125%.
    add(QStringLiteral("Uzaklaş"), QStringLiteral("zoom-out"), [this] { setZoomPercent(m_view->zoom() * 100 / 1.25); }, QKeySequence::ZoomOut, true);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setEditable(false);
    // zoomChosen reads the percent entries back by stripping the % sign.
    for (const char *z : {"50%", "75%", "100%", "125%", "150%", "200%", "300%"})
        m_zoomBox->addItem(QString::fromLatin1(z));
    m_zoomBox->addItem(QStringLiteral("Sayfa genişliği"));
    m_zoomBox->addItem(QStringLiteral("Tüm sayfa"));
    m_toolBar->addWidget(m_zoomBox);
    add(QStringLiteral("Yakınlaş"), QStringLiteral("zoom-in"), [this] { setZoomPercent(m_view->zoom() * 100 * 1.25); }, QKeySequence::ZoomIn, true);
    m_toolBar->addSeparator();
    m_findBox = new QLineEdit(this);
    m_findBox->setPlaceholderText(QStringLiteral("Metin ara"));
    m_findBox->setFixedWidth(160);
    m_toolBar->addWidget(m_findBox);
    add(QStringLiteral("Bul"), QStringLiteral("edit-find"), [this] {
        if (!findNext(m_findBox->text()))
            ui::dialogs().message(this, QStringLiteral("\"%1\" bulunamadı.").arg(m_findBox->text()));
    }, QKeySequence::FindNext);
    m_toolBar->addSeparator();
    add(QStringLiteral("Kapat"), QStringLiteral("window-close"), [this] { close(); });

    m_view = new PagesView;
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    // The page box counts from 1, while goToPage counts from 0.
    connect(m_pageBox, &QSpinBox::editingFinished, this, [this] { goToPage(m_pageBox->value() - 1); });
    connect(m_zoomBox, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    connect(m_findBox, &QLineEdit::returnPressed, this, [this] {
        if (!findNext(m_findBox->text()))
            ui::dialogs().message(this, QStringLiteral("\"%1\" bulunamadı.").arg(m_findBox->text()));
    });
    // Scrolling keeps the page box on the current page.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewWindow::updatePageLabel);

    m_view->setReport(&m_report);
    setZoomPercent(100);
    reportChanged();
}

namespace {
// Thrown from the page sink when the window closed during the layout.
struct LayoutStopped
{
};
}

// The layout function runs later, from the event loop, so the window can appear first. The report
// is emptied and the whole-report actions are disabled at once.
void PreviewWindow::layOut(Layout layout)
{
    m_report = PreparedReport();
    m_layingOut = true;
    m_stopLayout = false;
    for (QAction *action : m_wholeReportActions)
        action->setEnabled(false);
    QTimer::singleShot(0, this, [this, layout = std::move(layout)] { runLayout(layout); });
}

void PreviewWindow::runLayout(const Layout &layout)
{
    // A short report is laid out before anything is painted, and shows whole; a long one shows
    // its pages as they come, the window answering the user between them.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceShown;
    bool progressive = false;
    try {
        // The sink appends each page. Nothing is shown until s_progressiveAfterMs has passed since
        // the start; after that, at most every 100 ms the view is refreshed and events are
        // processed. Closing the window during that processing sets m_stopLayout, and the sink
        // then throws LayoutStopped to unwind the layout. m_knownTotal lets the layout announce
        // its page count.
        layout(
            [&](PreparedPage &&page) {
                m_report.pages.append(std::move(page));
                if (!progressive && sinceStart.elapsed() < s_progressiveAfterMs)
                    return;
                if (progressive && sinceShown.isValid() && sinceShown.elapsed() < 100)
                    return;
                progressive = true;
                pagesAdded();
                QCoreApplication::processEvents();
                sinceShown.start();
                if (m_stopLayout)
                    throw LayoutStopped();
            },
            &m_knownTotal);
    } catch (const LayoutStopped &) {
        // Closed: what was laid out stays as it is.
    } catch (...) {
        // Any other exception is kept in m_failure, and the window is closed as rejected.
        m_failure = std::current_exception();
    }
    m_layingOut = false;
    for (QAction *action : m_wholeReportActions)
        action->setEnabled(true);
    if (m_failure) {
        // This calls the base class directly; m_layingOut is already false here.
        QDialog::done(QDialog::Rejected);
        return;
    }
    reportChanged();
}

// Defaults to 150 ms. The value is static, so setProgressiveAfterMs changes it for every window.
int PreviewWindow::s_progressiveAfterMs = 150;

void PreviewWindow::setProgressiveAfterMs(int ms)
{
    s_progressiveAfterMs = ms;
}

void PreviewWindow::done(int result)
{
    // While a layout runs, this also sets the stop flag. The sink sees it after processing events
    // and throws, which ends the layout.
    if (m_layingOut)
        m_stopLayout = true;
    QDialog::done(result);
}

void PreviewWindow::pagesAdded()
{
    m_view->setReport(&m_report);
    m_pageBox->setMaximum(std::max(1, m_report.pageCount()));
    // While the layout runs the count is the one announced, or what there is so far.
    const bool partial = m_layingOut && m_knownTotal <= 0;
    m_pageCount->setText(QStringLiteral(" / %1%2 ")
                             .arg(m_layingOut && m_knownTotal > 0 ? m_knownTotal : m_report.pageCount())
                             .arg(partial ? QStringLiteral("…") : QString()));
}

void PreviewWindow::reportChanged()
{
    pagesAdded();
    // Search starts again from the beginning after any change to the report.
    m_findPage = 0;
    m_findItem = -1;
    updatePageLabel();
}

int PreviewWindow::currentPage() const
{
    // The current page is the one at a third of the way down the viewport.
    const int middle = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    return m_view->pageAt(middle);
}

void PreviewWindow::updatePageLabel()
{
    // Signals are blocked so that setting the box is not taken as the user choosing a page.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(currentPage() + 1);
}

void PreviewWindow::goToPage(int page)
{
    if (m_report.pageCount() == 0)
        return;
    page = std::clamp(page, 0, m_report.pageCount() - 1);
    // The view scrolls to 8 px above the page's top, so part of the gap stays visible.
    m_scroll->verticalScrollBar()->setValue(m_view->pageRect(page).top() - 8);
    updatePageLabel();
}

void PreviewWindow::setZoomPercent(double percent)
{
    // The page in view is noted before zooming and scrolled back to afterwards, because zooming
    // moves every position.
    const int top = currentPage();
    m_view->setZoom(percent / 100.0);
    const QSignalBlocker block(m_zoomBox);
    // A listed entry is selected when the rounded percent matches it.
    const int exact = m_zoomBox->findText(QStringLiteral("%1%").arg(qRound(percent)));
    if (exact >= 0)
        m_zoomBox->setCurrentIndex(exact);
    else
        m_zoomBox->setEditText(QStringLiteral("%1%").arg(qRound(percent)));
    goToPage(top);
}

void PreviewWindow::zoomChosen(int index)
{
    const QString text = m_zoomBox->itemText(index);
    if (m_report.pageCount() == 0)
        return;
    // The fit is computed for the current page, leaving 40 px of the viewport free. Example: a 840
    // px wide viewport and a 794 px page give 800 / 794, about 100.8% for page width.
    const QSizeF page = m_report.pageSizePx(currentPage());
    const QSize area = m_scroll->viewport()->size() - QSize(40, 40);
    if (text == QStringLiteral("Sayfa genişliği"))
        setZoomPercent(100.0 * area.width() / page.width());
    else if (text == QStringLiteral("Tüm sayfa"))
        setZoomPercent(100.0 * std::min(area.width() / page.width(), area.height() / page.height()));
    else
        setZoomPercent(QString(text).remove(u'%').toDouble());
}

bool PreviewWindow::findNext(const QString &text)
{
    // Search continues after the last match. When nothing more is found, the position resets so
    // the next search starts from the beginning, and the highlight is removed.
    int page = m_findPage;
    int item = m_findItem;
    if (!m_report.find(text, page, item)) {
        m_findPage = 0;
        m_findItem = -1;
        m_view->setHighlight(-1, {});
        return false;
    }
    m_findPage = page;
    m_findItem = item;
    const QRectF r = m_report.pages.at(page).items.at(item).rect;
    m_view->setHighlight(page, r);
    const QRect onView = m_view->pageRect(page);
    // The match's centre is converted to view coordinates by the zoom and the page's offset, then
    // scrolled into view with margins of 50 and 100 px.
    m_scroll->ensureVisible(onView.left() + int(r.center().x() * m_view->zoom()),
                            onView.top() + int(r.center().y() * m_view->zoom()), 50, 100);
    updatePageLabel();
    return true;
}

void PreviewWindow::exportPdf()
{
    const QString suggested = ui::fileNameOf(windowTitle());
    const auto path = ui::saveFileName(this, QStringLiteral("PDF olarak kaydet"), suggested,
                                       QStringLiteral("PDF belgesi (*.pdf)"), QStringLiteral(".pdf"));
    // No path, meaning the dialog was cancelled, does nothing.
    if (path)
        m_report.exportPdf(*path, windowTitle());
}

// The mail action is enabled only when no layout is running. It is appended to the whole-report
// actions so that runLayout enables and disables it along with them.
void PreviewWindow::offerMail(const QString &address)
{
    m_mailAddress = address;
    QAction *mail = new QAction(ui::icon(QStringLiteral("mail-send")), QStringLiteral("E-posta ile gönder"), this);
    mail->setObjectName(QStringLiteral("mail"));
    mail->setToolTip(address.isEmpty() ? mail->text() : QStringLiteral("E-posta ile gönder: %1").arg(address));
    connect(mail, &QAction::triggered, this, [this] { ui::guarded(this, [this] { mailReport(); }); });
    // Beside "PDF", and like it only once the last page is laid out.
    m_toolBar->insertAction(m_wholeReportActions.value(2), mail);
    mail->setEnabled(!m_layingOut);
    m_wholeReportActions.append(mail);
}

void PreviewWindow::mailReport()
{
    // The PDF is written into a new mail folder under a name taken from the window title, then
    // handed to ui::mailFile.
    const QString file = QDir(ui::newMailFolder()).filePath(ui::fileNameOf(windowTitle()) + QStringLiteral(".pdf"));
    m_report.exportPdf(file, windowTitle());
    ui::mailFile(file, windowTitle(), m_mailAddress);
}

void PreviewWindow::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The page range is limited to the report's pages, with at least 1 even when the report is
    // empty.
    dialog.setMinMax(1, std::max(1, m_report.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (ui::execModal(&dialog) != QDialog::Accepted)
        return;
    m_report.print(printer);
}

void PreviewWindow::pageSetup()
{
    if (!m_prepare || m_report.pageCount() == 0)
        return;
    // The settings start from the first page only, in portrait form with the landscape flag set
    // from its shape.
    const QSizeF mm = m_report.pages.first().paperMm;
    PageSettings settings;
    settings.landscape = mm.width() > mm.height();
    settings.paperMm = settings.landscape ? mm.transposed() : mm;
    if (!editPageSettings(this, settings))
        return;
    const double m = settings.marginMm;
    const QPageLayout layout(QPageSize(settings.paperMm, QPageSize::Millimeter),
                             settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(m, m, m, m),
                             QPageLayout::Millimeter);
    // m_prepare rebuilds the report with the chosen layout before control returns, replacing the
    // current one.
    m_report = m_prepare(&layout);
    reportChanged();
}

PreviewWindow::~PreviewWindow()
{
    // The pages go before the child widgets; a child that signals while it is torn down (the
    // page box loses the focus and reports editingFinished) must not reach them.
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
    // The view is detached so it no longer reads m_report once the window is torn down.
    m_view->setReport(nullptr);
}

void PreviewWindow::saveReport()
{
    const auto path = ui::saveFileName(this, QStringLiteral("Hazır raporu kaydet"), QString(),
                                       QStringLiteral("Hazır rapor (*.vpr)"), QStringLiteral(".vpr"));
    if (path)
        m_report.save(*path);
}

void PreviewWindow::openReport()
{
    const auto path = ui::dialogs().fileName(this, false, QStringLiteral("Hazır rapor aç"), QString(),
                                             QStringLiteral("Hazır rapor (*.vpr)"));
    if (!path)
        return;
    PreparedReport loaded;
    loaded.load(*path);
    // The report is replaced only after load succeeds, so a failure leaves it as it was. m_prepare
    // is cleared because a loaded report cannot be prepared again, which turns page setup off.
    m_report = loaded;
    m_prepare = nullptr;
    reportChanged();
}

}
