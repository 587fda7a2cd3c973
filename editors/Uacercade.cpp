/*
 * Builds the about box: a white palette, a serif heading, the logo and a two-line text box sized
 * to fit its lines. Version and revision edits are bound to Qver. The constructor calls
 * LeerVersion after binding, and the destructor calls SoltarVersion. The box deletes itself on
 * close and centres on each showing.
 */
#include "editors/Uacercade.h"

#include "data/UDatos.h"
#include "editors/Logo.h"
#include "platform/controls/Binding.h"
#include "platform/dialogs/Windows.h"
#include "ui_Uacercade.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

namespace {

const QString kLinea1 = QStringLiteral("Aplicación para la cumplimentación y el envío electrónico "
                                       "de formularios necesarios para el registro ");
const QString kLinea2 = QStringLiteral(
    "de Instalaciones Eléctricas de Enlace a ROSTELVIA DISTRIBUCIÓN ELÉCTRICA, S.A.U.");

} // namespace

TFacercade::TFacercade(TDatos &datos, QWidget *principal)
    : QDialog(principal), m_datos(datos), m_version(&datos.Qver()),
      ui(std::make_unique<Ui::TFacercade>()) {
    setObjectName(QLatin1String(Instancia));
    setAttribute(Qt::WA_DeleteOnClose);
    ui->setupUi(this);

    QPalette blanco = palette();
    blanco.setColor(QPalette::Window, Qt::white);
    blanco.setColor(QPalette::Base, Qt::white);
    setPalette(blanco);
    QFont titulo = ui->Label1->font();
    titulo.setStyleHint(QFont::Serif);
    ui->Label1->setFont(titulo);
    ui->Image1->setPixmap(logoTrelmavondis(192));
    ui->Memo1->setPlainText(kLinea1 + u'\n' + kLinea2);
    // Two lines as given: no wrapping, and room for the longer one and for both.
    ui->Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics medida(ui->Memo1->font());
    // Both sides count: the document margin plus the frame width, times two.
    const int margen = 2 * (int(ui->Memo1->document()->documentMargin()) + ui->Memo1->frameWidth());
    // Width is the longer line, plus margins, plus one average character of slack.
    ui->Memo1->setMinimumWidth(
        std::max(medida.horizontalAdvance(kLinea1), medida.horizontalAdvance(kLinea2)) + margen +
        medida.averageCharWidth());
    // Height is two line spacings, plus margins, plus the descent of the last line.
    ui->Memo1->setFixedHeight(2 * medida.lineSpacing() + margen + medida.descent());
    ui->BitBtn1->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, &QDialog::accept);

    platform::bind(m_version, {{ui->DBEdit1, "VERSION"}, {ui->DBEdit2, "REVISION"}});
    // Called once the edits are bound to Qver.
    datos.LeerVersion();
}

TFacercade::~TFacercade() {
    m_datos.SoltarVersion();
}

void TFacercade::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    centerOnScreen(this);
}
