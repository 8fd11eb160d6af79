#pragma once

#include "engine.h"
#include "prepared.h"

#include <QDialog>
#include <QPageLayout>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {

// The pages of a prepared report stacked under each other, drawn at the zoom (never a scaled bitmap).
class PagesView : public QWidget
{
    Q_OBJECT

public:
    explicit PagesView(QWidget *parent = nullptr);
    void setReport(const PreparedReport *report);
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    QRect pageRect(int page) const;
    int pageAt(int y) const;
    void setHighlight(int page, const QRectF &rect);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const PreparedReport *m_report = nullptr;
    double m_zoom = 1.0;
    int m_highlightPage = -1;
    QRectF m_highlight;
};

// The preview: navigation, zoom, find, print, page setup, PDF export, prepared reports saved and opened.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    // prepare makes the report again after a page setup changed the template's pages.
    PreviewWindow(PreparedReport report, std::function<PreparedReport(const QPageLayout *)> prepare, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    const PreparedReport &report() const { return m_report; }
    PreparedReport takeReport() { return std::move(m_report); }

    // Lays the report out into the window once it shows, page by page: a long report shows its
    // first pages while the rest follows (the page count as soon as it is known); closing the
    // window stops it. A failure closes the window and is kept for failure().
    using Layout = std::function<int(const PageSink &sink, int *knownTotal)>;
    void layOut(Layout layout);
    bool isLayingOut() const { return m_layingOut; }
    // How long a layout may run before its pages show as they come (a report laid out sooner
    // shows whole); tests set 0.
    static void setProgressiveAfterMs(int ms);
    std::exception_ptr failure() const { return m_failure; }
    void done(int result) override;
    int currentPage() const;
    void goToPage(int page);
    void setZoomPercent(double percent);
    // Finds the next occurrence; false when there is none further on.
    bool findNext(const QString &text);
    void exportPdf();
    // Adds "E-posta ile gönder": the report as a PDF handed to the mail program, to address.
    void offerMail(const QString &address);
    void mailReport();
    void printReport();
    void pageSetup();
    void saveReport();
    void openReport();

    QToolBar *toolBar() const { return m_toolBar; }

private:
    void runLayout(const Layout &layout);
    void pagesAdded();
    void reportChanged();
    void updatePageLabel();
    void zoomChosen(int index);

    PreparedReport m_report;
    std::function<PreparedReport(const QPageLayout *)> m_prepare;
    QToolBar *m_toolBar;
    QScrollArea *m_scroll;
    PagesView *m_view;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QComboBox *m_zoomBox;
    QLineEdit *m_findBox;
    int m_findPage = 0;
    int m_findItem = -1;
    QList<QAction *> m_wholeReportActions;  // wait for the last page
    QString m_mailAddress;
    bool m_layingOut = false;
    bool m_stopLayout = false;
    int m_knownTotal = -1;
    std::exception_ptr m_failure;
    static int s_progressiveAfterMs;
};

}
