/*
 * Builds the sends tab: a read-only four-column table of the current installation's sends and
 * three buttons that act on the chosen row. As a link of the installation data source, change
 * events only mark the list stale and queue one read, which happens only while the tab is visible,
 * or else on its next show. Each row stores the send's ID, expedient and whether a PDF was kept in
 * its cells' item data, and the buttons, the double click and the enabling logic read them back
 * from the current row's first cell. Every click handler runs through atrapar, so a failure
 * becomes a message box.
 */
#include "app/PestanaEnvios.h"

#include "app/VistaPdf.h"
#include "data/Envio.h"
#include "data/UDatos.h"
#include "documents/Justificante.h"
#include "platform/dialogs/MessageBoxes.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kElijaEnvio = QStringLiteral("Elija primero un envío de la lista.");

// A button's work, from a slot: a failure is shown, never raised through Qt's signal code.
template <class F> void atrapar(QWidget *w, F &&f) {
    try {
        f();
    } catch (...) {
        showException(std::current_exception(), w);
    }
}

} // namespace

PestanaEnvios::PestanaEnvios(TDatos &datos, std::function<QString()> directorio, QWidget *parent)
    : QWidget(parent), m_datos(datos), m_directorio(std::move(directorio)) {
    setObjectName(QStringLiteral("TabSheet5"));
    // Starts with no rows and four columns to match the header labels below; leer() sets the row
    // count.
    GridEnvios = new QTableWidget(0, 4, this);
    GridEnvios->setObjectName(QStringLiteral("GridEnvios"));
    GridEnvios->setHorizontalHeaderLabels({QStringLiteral("Fecha y hora"),
                                           QStringLiteral("Destinatario"),
                                           QStringLiteral("Resultado"), QStringLiteral("Motivo")});
    GridEnvios->setAccessibleName(QStringLiteral("Envíos de la instalación"));
    GridEnvios->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridEnvios->setSelectionMode(QAbstractItemView::SingleSelection);
    GridEnvios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridEnvios->verticalHeader()->hide();
    GridEnvios->horizontalHeader()->setStretchLastSection(true);
    BotonVerPdf = new QPushButton(QStringLiteral("Ver el &PDF enviado"), this);
    BotonVerPdf->setObjectName(QStringLiteral("BotonVerPdf"));
    BotonGuardarPdf = new QPushButton(QStringLiteral("&Guardar el PDF enviado..."), this);
    BotonGuardarPdf->setObjectName(QStringLiteral("BotonGuardarPdf"));
    BotonJustificante = new QPushButton(QStringLiteral("Imprimir el &justificante..."), this);
    BotonJustificante->setObjectName(QStringLiteral("BotonJustificante"));
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {BotonVerPdf, BotonGuardarPdf, BotonJustificante})
        botones->addWidget(b);
    botones->addStretch();
    auto *capa = new QVBoxLayout(this);
    capa->addWidget(GridEnvios);
    capa->addLayout(botones);
    connect(BotonVerPdf, &QPushButton::clicked, this,
            [this] { atrapar(this, [this] { verPdf(); }); });
    connect(BotonGuardarPdf, &QPushButton::clicked, this,
            [this] { atrapar(this, [this] { BotonGuardarPdfClick(); }); });
    connect(BotonJustificante, &QPushButton::clicked, this,
            [this] { atrapar(this, [this] { imprimirJustificante(); }); });
    // Opening a send is what a double click means in the program's grids.
    connect(GridEnvios, &QTableWidget::cellDoubleClicked, this,
            [this] { atrapar(this, [this] { verPdf(); }); });
    // Keeps the buttons in step with the current row; the call below disables all three while the
    // table is still empty.
    connect(GridEnvios, &QTableWidget::currentCellChanged, this, [this] { ponerBotones(); });
    ponerBotones();
    // From here on dataEvent receives the installation record set's events.
    setDataSource(&datos.Sinstalacion());
}

void PestanaEnvios::dataEvent(db::DataEvent event, db::Field *) {
    // Only activation, a data set change or a record change can alter which installation is
    // current; field-level events are ignored.
    if (event != db::DataEvent::ActiveChanged && event != db::DataEvent::DataSetChanged &&
        event != db::DataEvent::RecordChanged)
        return;
    // Read once the record set is done with what it is telling, never from inside it: a
    // navigation or a post is not held up, nor broken, by the list of sends. Several events in a
    // row read it once.
    if (m_vieja)
        return;
    // Set before queuing, so further events arriving before the queued call runs return early;
    // leer() clears it.
    m_vieja = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // While the tab is hidden the flag stays set and showEvent reads later; if leer()
            // already ran, the flag is false and the queued call does nothing.
            if (m_vieja && isVisible())
                atrapar(this, [this] { leer(); });
        },
        Qt::QueuedConnection);
}

void PestanaEnvios::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A list left stale while the tab was hidden, for example after moving to another
    // installation, is read at once when the tab appears.
    if (m_vieja)
        atrapar(this, [this] { leer(); });
}

void PestanaEnvios::leer() {
    m_vieja = false;
    // Cleared first, so an inactive or empty installation set leaves no rows from the previous
    // installation.
    GridEnvios->setRowCount(0);
    const db::RecordSet &instalacion = m_datos.DSinstalacion();
    if (!instalacion.active() || instalacion.isEmpty())
        return;
    const QList<EnvioVisto> envios = m_datos.Envios(instalacion["ID"].asInteger());
    GridEnvios->setRowCount(int(envios.size()));
    for (int i = 0; i < envios.size(); ++i) {
        const EnvioVisto &e = envios[i];
        // As the program shows every moment: day first, to the second.
        const QString momento = e.momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        const QStringList textos{momento, e.destinatario, Envio::texto(e.resultado), e.motivo};
        for (int c = 0; c < textos.size(); ++c) {
            auto *celda = new QTableWidgetItem(textos[c]);
            // All four cells of a row carry the same three values: UserRole the send ID, UserRole
            // + 1 the expedient, UserRole + 2 whether a PDF was kept. The readers use column 0.
            celda->setData(Qt::UserRole, e.id);
            celda->setData(Qt::UserRole + 1, e.expediente);
            celda->setData(Qt::UserRole + 2, e.conPdf);
            GridEnvios->setItem(i, c, celda);
        }
    }
    // The first row is chosen, so the buttons apply to it without a click.
    if (!envios.isEmpty())
        GridEnvios->selectRow(0);
    GridEnvios->resizeColumnsToContents();
    ponerBotones();
}

// A failed attempt that never composed its message kept no PDF; the receipt is there for every
// attempt.
void PestanaEnvios::ponerBotones() {
    // With no current row, currentRow() is -1 and item() answers null, so every button is
    // disabled.
    const QTableWidgetItem *celda = GridEnvios->item(GridEnvios->currentRow(), 0);
    const bool conPdf = celda && celda->data(Qt::UserRole + 2).toBool();
    BotonVerPdf->setEnabled(conPdf);
    BotonGuardarPdf->setEnabled(conPdf);
    BotonJustificante->setEnabled(celda != nullptr);
}

int PestanaEnvios::envioElegido() const {
    const QTableWidgetItem *celda = GridEnvios->item(GridEnvios->currentRow(), 0);
    // 0 when no row is current; callers test for it before using the ID.
    return celda ? celda->data(Qt::UserRole).toInt() : 0;
}

QByteArray PestanaEnvios::pdfElegido() {
    const int id = envioElegido();
    if (id == 0) {
        showMessage(this, kElijaEnvio);
        return {};
    }
    // An empty array is taken to mean that no PDF was stored for this send.
    const QByteArray pdf = m_datos.PdfEnviado(id);
    if (pdf.isEmpty())
        showMessage(this, QStringLiteral("De este envío no se guardó el PDF: el mensaje no "
                                         "llegó a componerse."));
    return pdf;
}

bool PestanaEnvios::guardarPdf(const QString &ruta) {
    const QByteArray pdf = pdfElegido();
    if (pdf.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces ruta only on commit, so a failed or short
    // write leaves any existing file untouched.
    QSaveFile archivo(ruta);
    // A short write also counts as a failure; errorString then describes whichever step failed.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(pdf) != pdf.size() ||
        !archivo.commit()) {
        showError(this, QStringLiteral("No se ha podido guardar el PDF en %1: %2")
                            .arg(ruta, archivo.errorString()));
        return false;
    }
    return true;
}

VistaPdf *PestanaEnvios::verPdf() {
    const QByteArray pdf = pdfElegido();
    if (pdf.isEmpty())
        return nullptr;
    // celda is not null here: pdfElegido only returns data for a nonzero ID, and that ID came from
    // this same cell.
    const QTableWidgetItem *celda = GridEnvios->item(GridEnvios->currentRow(), 0);
    // celda->text() is the moment shown in column 0, so the title names both the expedient and the
    // time of the send.
    const QString titulo = QStringLiteral("PDF enviado - Expediente %1 - %2")
                               .arg(celda->data(Qt::UserRole + 1).toString(), celda->text());
    // Parented to the top-level window rather than the tab and deleted on close, so several
    // viewers can stay open at once and each one frees itself.
    auto *vista = new VistaPdf(pdf, titulo, window());
    vista->setAttribute(Qt::WA_DeleteOnClose);
    vista->show();
    return vista;
}

void PestanaEnvios::imprimirJustificante() {
    const int id = envioElegido();
    if (id == 0) {
        showMessage(this, kElijaEnvio);
        return;
    }
    // Without a directory callback, an empty path is passed.
    Justificante::guardado(m_datos, window())
        .imprimir(m_directorio ? m_directorio() : QString(), id);
}

void PestanaEnvios::BotonGuardarPdfClick() {
    const int id = envioElegido();
    if (id == 0) {
        showMessage(this, kElijaEnvio);
        return;
    }
    const QTableWidgetItem *celda = GridEnvios->item(GridEnvios->currentRow(), 0);
    // An expedient stored as " 0042 " is trimmed, which gives "Exp0042-enviado.pdf" as the
    // suggested name.
    const QString propuesto =
        QStringLiteral("Exp%1-enviado.pdf").arg(celda->data(Qt::UserRole + 1).toString().trimmed());
    const QString ruta =
        QFileDialog::getSaveFileName(this, QStringLiteral("Guardar el PDF enviado"), propuesto,
                                     QStringLiteral("Documentos PDF (*.pdf)"));
    // An empty path means the dialog was cancelled, so nothing is written.
    if (!ruta.isEmpty())
        guardarPdf(ruta);
}
