/*
 * Shows a report's pages one at a time in a modal dialog while the Layouter keeps laying out the
 * rest: a zero-interval timer runs layOutMore() in short slices between events, and any move past
 * the pages laid out so far lays more out at once through runUntil() or runToEnd(). PageView
 * paints only the current page through paintPage(), at a scale taken from the zoom and the
 * screen's logical DPI. Every step that can throw (layout, print, save) ends in fail(), which
 * keeps the exception for error(), stops the timer and rejects the dialog. refresh() brings the
 * page box, the page count and the buttons in line with m_page and the Layouter after each change.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/report/PagePainter.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace report {

// One page on white paper at the zoom factor; counts what it paints (property
// "paginasDibujadas") so that tests can see that only the page on screen is drawn.
class PageView : public QWidget {
public:
    // The document is held by reference and read at every paint, so pages laid out after the view
    // was made show without telling it.
    PageView(Document &doc, QWidget *parent) : QWidget(parent), m_doc(doc) {
        setObjectName(QStringLiteral("pagina"));
        setProperty("paginasDibujadas", 0);
    }
    void setPage(int page) {
        m_page = page;
        update();
    }
    void setZoom(double zoom) {
        m_zoom = zoom;
        // Dividing by 72 makes one document unit 1/72 inch: at zoom 1 and 96 logical DPI, k =
        // 1.333, so a 595 × 842 page becomes int(793.3) + 1 = 794 by int(1122.7) + 1 = 1123
        // pixels.
        const double k = scale();
        setFixedSize(int(m_doc.pageWidth * k) + 1, int(m_doc.pageHeight * k) + 1);
        update();
    }
    double scale() const { return m_zoom * logicalDpiX() / 72.0; }
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // The white fill comes first, so a page outside the document (none laid out yet) shows as
        // blank paper and is not counted.
        if (m_page < 0 || m_page >= m_doc.pageCount())
            return;
        paintPage(p, m_doc, m_page, scale());
        setProperty("paginasDibujadas", property("paginasDibujadas").toInt() + 1);
        setProperty("ultimaPagina", m_page);
    }

private:
    Document &m_doc;
    int m_page = 0;
    double m_zoom = 1;
};

PreviewWindow::PreviewWindow(const QString &title, Layouter &layouter, PrintAction print,
                             SaveAction save, QWidget *parent)
    : QDialog(parent), m_layouter(layouter), m_print(std::move(print)), m_save(std::move(save)) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(title);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // autoDefault is off so that Enter in the page box commits the number instead of pressing one
    // of the dialog's buttons.
    auto button = [&](const QString &text, const QString &accessible) {
        auto *b = new QPushButton(text, this);
        b->setAccessibleName(accessible);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    m_first = button(QStringLiteral("Primera"), QStringLiteral("Primera página"));
    m_prior = button(QStringLiteral("Anterior"), QStringLiteral("Página anterior"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("numeroPagina"));
    m_pageBox->setAccessibleName(QStringLiteral("Página"));
    // The maximum follows the page count and is set by refresh().
    m_pageBox->setMinimum(1);
    bar->addWidget(m_pageBox);
    m_count = new QLabel(this);
    bar->addWidget(m_count);
    m_next = button(QStringLiteral("Siguiente"), QStringLiteral("Página siguiente"));
    m_last = button(QStringLiteral("Última"), QStringLiteral("Última página"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setAccessibleName(QStringLiteral("Zoom"));
    m_zoom->addItems({QStringLiteral("Página completa"), QStringLiteral("Ancho de página"),
                      QStringLiteral("50 %"), QStringLiteral("75 %"), QStringLiteral("100 %"),
                      QStringLiteral("150 %"), QStringLiteral("200 %")});
    bar->addWidget(m_zoom);
    bar->addStretch();
    QPushButton *printButton = button(QStringLiteral("Imprimir"), QStringLiteral("Imprimir"));
    QPushButton *saveButton = button(QStringLiteral("Guardar PDF"), QStringLiteral("Guardar PDF"));
    QPushButton *close = button(QStringLiteral("Cerrar"), QStringLiteral("Cerrar"));
    main->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_layouter.document(), m_scroll);
    m_scroll->setWidget(m_view);
    main->addWidget(m_scroll, 1);
    resize(DefaultSize);

    connect(m_first, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(m_prior, &QPushButton::clicked, this, [this] { goToPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] {
        // The last page is only known once the whole layout has run.
        finishLayout();
        goToPage(m_layouter.document().pageCount() - 1);
    });
    // The arrows and PgUp/PgDn move the page at once; a typed number when it is complete
    // (Enter or leaving the box).
    m_pageBox->setKeyboardTracking(false);
    // The box counts from 1, goToPage() from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) { goToPage(n - 1); });
    // Chosen again, a fitting zoom fits again.
    connect(m_zoom, &QComboBox::activated, this, &PreviewWindow::setZoom);
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &PreviewWindow::setZoom);
    // A fitting zoom follows the window's size.
    m_scroll->installEventFilter(this);
    connect(printButton, &QPushButton::clicked, this, &PreviewWindow::print);
    connect(saveButton, &QPushButton::clicked, this, &PreviewWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_idle, &QTimer::timeout, this, &PreviewWindow::layOutMore);
    // The window opens at page width; the explicit setZoom() call fits it to the scroll area as it
    // is now.
    m_zoom->setCurrentIndex(1);
    setZoom(1);
    refresh();
    // A zero-interval timer fires whenever the event queue is empty, so layout goes on only while
    // the user is idle.
    if (!m_layouter.finished())
        m_idle.start(0);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::fail() {
    // Called only from catch blocks, where current_exception() holds the error; reject() ends
    // exec(), and the caller then reads error().
    m_error = std::current_exception();
    m_idle.stop();
    reject();
}

// A slice of the remaining layout, short enough to keep the window responsive.
void PreviewWindow::layOutMore() {
    try {
        QElapsedTimer t;
        t.start();
        // Steps run in groups of 50 and the clock is checked only between groups, for about 30 ms
        // a slice; a step that returns false ends its group early.
        while (!m_layouter.finished() && t.elapsed() < 30)
            for (int i = 0; i < 50 && m_layouter.step(); ++i) {
            }
    } catch (...) {
        fail();
        return;
    }
    if (m_layouter.finished()) {
        m_idle.stop();
        m_view->update(); // "%n" is known now
    }
    refresh();
}

void PreviewWindow::finishLayout() {
    if (m_layouter.finished())
        return;
    // The cursor is restored on both paths, so the override stack stays balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_layouter.runToEnd();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        fail();
        return;
    }
    QApplication::restoreOverrideCursor();
    m_idle.stop();
    m_view->update();
    refresh();
}

void PreviewWindow::goToPage(int page) {
    Document &doc = m_layouter.document();
    // A page not yet laid out is laid out now.
    if (page >= doc.pageCount() - 1 && !m_layouter.finished()) {
        try {
            m_layouter.runUntil(page + 1);
        } catch (...) {
            fail();
            return;
        }
    }
    // A page past the end of the finished document becomes the last one, and any page becomes 0
    // while there is none: with 5 pages, goToPage(9) shows index 4.
    m_page = std::clamp(page, 0, std::max(0, doc.pageCount() - 1));
    m_view->setPage(m_page);
    // Each new page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
    refresh();
}

void PreviewWindow::refresh() {
    const Document &doc = m_layouter.document();
    const int n = doc.pageCount();
    // Signals are blocked so that setting the maximum or the value does not emit valueChanged and
    // call goToPage() again.
    m_pageBox->blockSignals(true);
    m_pageBox->setMaximum(std::max(1, n));
    m_pageBox->setValue(m_page + 1);
    m_pageBox->blockSignals(false);
    // The ellipsis marks a count that is still growing.
    m_count->setText(m_layouter.finished() ? QStringLiteral("de %1").arg(n)
                                           : QStringLiteral("de %1…").arg(n));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    // While layout goes on, more pages may follow, so Next and Last stay enabled.
    m_next->setEnabled(m_page < n - 1 || !m_layouter.finished());
    m_last->setEnabled(m_page < n - 1 || !m_layouter.finished());
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event) {
    // Indices 0 and 1 are the fitting zooms; the event is still passed on to QDialog.
    if (watched == m_scroll && event->type() == QEvent::Resize && m_zoom->currentIndex() < 2)
        setZoom(m_zoom->currentIndex());
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::setZoom(int index) {
    const Document &doc = m_layouter.document();
    // Same points-to-pixels factor as PageView::scale().
    const double dpi = m_view->logicalDpiX() / 72.0;
    // The room of the scroll area itself, not of its viewport: the viewport narrows when a
    // scroll bar shows, and a fit measured on it would change the scroll bars it depends on.
    const int frame = 2 * m_scroll->frameWidth() + 4;
    const QSize room = m_scroll->size() - QSize(frame, frame);
    double z = 1;
    switch (index) {
    case 0:
        // Whole page: with a room of 800 × 900 and a 595 × 842 page at 96 DPI, min(800 / 793.3,
        // 900 / 1122.7) = min(1.008, 0.802) = 0.802.
        z = std::min(room.width() / (doc.pageWidth * dpi), room.height() / (doc.pageHeight * dpi));
        break;
    case 1:
        // With the same numbers, 1.008 makes the page 1132 pixels tall, more than 900, so with a
        // 17-pixel scroll bar the zoom becomes 783 / 793.3 = 0.987.
        z = room.width() / (doc.pageWidth * dpi);
        // A page taller than the room brings the vertical scroll bar: the width left beside it.
        if (doc.pageHeight * dpi * z > room.height())
            z = (room.width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                     m_scroll->verticalScrollBar())) /
                (doc.pageWidth * dpi);
        break;
    default: {
        static const double fixed[] = {0.5, 0.75, 1.0, 1.5, 2.0};
        // Items 2 to 6 of the combo box, in the same order; the clamp keeps any other index inside
        // the table.
        z = fixed[std::clamp(index - 2, 0, 4)];
    }
    }
    // The floor of 0.1 keeps the page drawable when the room is tiny or negative.
    m_view->setZoom(std::max(0.1, z));
}

void PreviewWindow::print() {
    // Both actions need the complete document; when finishLayout() failed, fail() has already
    // rejected the dialog.
    finishLayout();
    if (m_error)
        return;
    try {
        m_print(m_layouter.document());
    } catch (...) {
        fail();
    }
}

void PreviewWindow::save() {
    finishLayout();
    if (m_error)
        return;
    QFileDialog dialog(this, QStringLiteral("Guardar PDF"));
    dialog.setObjectName(QStringLiteral("guardarPdf"));
    // Qt's own dialog is a widget child that carries the object name guardarPdf.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (!m_proposedFileName.isEmpty())
        dialog.selectFile(m_proposedFileName);
    // A cancelled dialog, or one with no file chosen, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        m_save(m_layouter.document(), dialog.selectedFiles().constFirst());
    } catch (...) {
        fail();
    }
}

void PreviewWindow::setPlacement(const Placement &placement) {
    m_placement = placement;
    // A default QSize is invalid, so an empty placement opens at DefaultSize.
    if (!m_placement.size.isValid())
        m_placement.size = DefaultSize;
    resize(m_placement.size);
}

PreviewWindow::Placement PreviewWindow::placement() const {
    // While maximised, the normal geometry gives the size to restore, not the screen's.
    return {isMaximized() ? normalGeometry().size() : size(), isMaximized()};
}

// Placed when first shown: the remembered size within the screen's free area, centred;
// maximised when the user left it so. The window manager's frame comes after the window is
// shown: it is placed again then if, framed, it no longer fits.
void PreviewWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (a window restored, for example); only
    // the first show from the program places the window.
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    place();
    if (m_placement.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void PreviewWindow::moveEvent(QMoveEvent *event) {
    QDialog::moveEvent(event);
    const QScreen *where = screen();
    // Once the frame arrives, frameGeometry() grows; a framed window that now sticks out of the
    // free area is placed again.
    if (m_placed && !isMaximized() && where &&
        !where->availableGeometry().contains(frameGeometry()))
        place();
}

void PreviewWindow::place() {
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect free = where->availableGeometry();
    // The margins stay zero until the window manager has framed the window.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize room =
        free.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The minimum size hint wins over a screen smaller than it.
    const QSize fitted = m_placement.size.boundedTo(room).expandedTo(minimumSizeHint());
    resize(fitted);
    QRect outer(QPoint(), fitted.grownBy(frame));
    // move() places the frame's corner: with a free area of 1920 × 1040 at the origin, margins 1,
    // 30, 1, 1 and a size of 900 × 1000, the outer rectangle is 902 × 1031, centred at x 509, y 4;
    // a corner above or left of the free area is pulled back onto it.
    outer.moveCenter(free.center());
    move(outer.topLeft().x() < free.left() ? free.left() : outer.topLeft().x(),
         outer.topLeft().y() < free.top() ? free.top() : outer.topLeft().y());
}

} // namespace report
