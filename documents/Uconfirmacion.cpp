/*
 * Asks a yes/no question about the current installation, showing its expedient and its manager's
 * name bound from Sinstalacion. BitBtn1 accepts and BitBtn2 rejects. guardada reuses a kept window
 * built for the same TDatos. preguntar runs it modally and returns true only on accept.
 */
#include "documents/Uconfirmacion.h"

#include "data/UDatos.h"
#include "platform/controls/Binding.h"
#include "platform/dialogs/Windows.h"
#include "ui_Uconfirmacion.h"

TFconfirmacion::TFconfirmacion(TDatos &datos, QWidget *principal)
    : QDialog(principal), m_datos(datos), ui(std::make_unique<Ui::TFconfirmacion>()) {
    ui->setupUi(this);
    setObjectName(QLatin1String(Instancia));
    platform::bind(datos.Sinstalacion(), {
                                             {ui->DBText1, "EXPEDIENTE"},
                                             {ui->DBText2, "Ngestor"},
                                         });
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &QDialog::reject);
}

TFconfirmacion::~TFconfirmacion() = default;

TFconfirmacion &TFconfirmacion::guardada(TDatos &datos, QWidget *principal) {
    // The match compares the data module by address, so a different TDatos gets a window of its
    // own.
    return *findOrMakeWindow<TFconfirmacion>(
        [&] { return new TFconfirmacion(datos, principal); },
        [&](const TFconfirmacion &kept) { return &kept.m_datos == &datos; });
}

bool TFconfirmacion::preguntar() {
    return exec() == QDialog::Accepted;
}

void TFconfirmacion::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Set after the base showEvent, so every showing starts on the accept button.
    ui->BitBtn1->setFocus(Qt::OtherFocusReason);
}
