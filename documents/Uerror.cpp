/*
 * Shows an error message in a read-only box, with an optional action button placed before the
 * close button. mostrar builds one, runs it modally and lets Qt delete it on close.
 */
#include "documents/Uerror.h"

#include "ui_Uerror.h"

#include "platform/dialogs/MessageBoxes.h"

TFerror::TFerror(const QString &mensaje, QWidget *parent, const Accion &accion)
    : QDialog(parent), ui(std::make_unique<Ui::TFerror>()) {
    ui->setupUi(this);
    setObjectName(QLatin1String(Instancia));
    ui->error->setPlainText(mensaje);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &QDialog::close);
    if (accion.hacer) {
        BotonAccion = new QPushButton(accion.texto, this);
        BotonAccion->setObjectName(QStringLiteral("BotonAccion"));
        // Not auto-default, so pressing Enter does not run the action.
        BotonAccion->setAutoDefault(false);
        // Inserting at BitBtn1's index puts the action button just before it.
        ui->Botones->insertWidget(ui->Botones->indexOf(ui->BitBtn1), BotonAccion);
        connect(BotonAccion, &QPushButton::clicked, this, [this, hacer = accion.hacer] {
            // A slot: a failure is shown here, never raised through Qt's signal code.
            try {
                hacer();
            } catch (...) {
                showException(std::current_exception(), this);
            }
        });
    }
}

TFerror::~TFerror() = default;

void TFerror::mostrar(QWidget *parent, const QString &mensaje, const Accion &accion) {
    auto *dialogo = new TFerror(mensaje, parent, accion);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->exec();
}
