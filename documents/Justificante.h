#pragma once

#include "db/RecordSet.h"
#include "platform/report/Report.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class TDatos;

// The receipt of one send, "Justificante de envío" of the report project Justificante.rav:
// the expedient, applicant and location, the moment, sender and recipient, the Message-ID, the
// mail server's reply and each attachment with its SHA-256. Its data connections read the
// record of sends as every desk committed it: RVDenvio (Qenvio, the send's row with its
// installation's applicant and location) and RVDenvioadjuntos (Qenvioadjuntos, its attachments
// in the message's order). Kept under the main window, so that the output system's choices
// carry from one receipt to the next.
class Justificante : public QObject {
    Q_OBJECT
public:
    static constexpr const char *Instancia = "Justificante";
    static constexpr const char *Proyecto = "Justificante.rav";
    static constexpr const char *Informe = "Justificante de envío";

    Justificante(TDatos &datos, QWidget *principal);
    ~Justificante() override;

    // The kept one of `datos` under `principal`, created on first use.
    static Justificante &guardado(TDatos &datos, QWidget *principal);
    const TDatos &datos() const { return m_datos; }

    // The receipt of send `envio`, through the engine's setup dialog (preview, printer or a
    // file); cancelling there is quiet. `directorio` is the configuration's Directory. Raises
    // the engine's error, or a refusal when the send is not on record.
    void imprimir(const QString &directorio, int envio);

    // The file a receipt proposes: "Justificante" + expedient + "-" + send + ".pdf" in the
    // user's documents folder.
    static QString rutaImpresion(const QString &expediente, int envio);

    report::ReportProject RVP;
    report::OutputSystem RvSystem1;
    report::PdfRenderer RvRenderPDF1;
    db::RecordSet Qenvio;
    db::RecordSet Qenvioadjuntos;

private:
    void QenvioCalcFields(db::RecordSet &q);

    TDatos &m_datos;
};
