/*
 * Loads the PDF bytes with poppler and throws db::Refusal for a document that cannot be opened, is
 * locked or has no pages. It then draws every page at 96 dots per inch, keeping each image in
 * m_paginas and showing it as a framed label in a centred column inside a scroll area, with a
 * Close button below. Finally it sizes the dialog from the first page. Any page that fails to draw
 * also throws, so the dialog is never left showing only part of the document.
 */
#include "app/VistaPdf.h"

#include "db/Errors.h"

#include <poppler-qt6.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Screen resolution: an A4 page is then about 800 pixels wide, its text readable as printed.
constexpr double kPuntosPorPulgada = 96.0;

} // namespace

VistaPdf::VistaPdf(const QByteArray &pdf, const QString &titulo, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QLatin1String(Instancia));
    setWindowTitle(titulo);
    const std::unique_ptr<Poppler::Document> documento = Poppler::Document::loadFromData(pdf);
    // Refusing zero pages here is also what keeps m_paginas.first() valid when the size is worked
    // out below.
    if (!documento || documento->isLocked() || documento->numPages() < 1)
        throw db::Refusal(QStringLiteral("El PDF guardado de este envío no se puede abrir."));
    documento->setRenderHint(Poppler::Document::Antialiasing);
    documento->setRenderHint(Poppler::Document::TextAntialiasing);

    auto *hojas = new QWidget;
    auto *columna = new QVBoxLayout(hojas);
    columna->setSpacing(12);
    for (int i = 0; i < documento->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> pagina = documento->page(i);
        // A null page and a failed render both leave a null image, so both end in the same
        // refusal.
        QImage imagen =
            pagina ? pagina->renderToImage(kPuntosPorPulgada, kPuntosPorPulgada) : QImage();
        if (imagen.isNull())
            throw db::Refusal(
                QStringLiteral("No se ha podido dibujar la página %1 del PDF enviado.").arg(i + 1));
        auto *hoja = new QLabel;
        hoja->setObjectName(QStringLiteral("Pagina%1").arg(i + 1));
        hoja->setPixmap(QPixmap::fromImage(imagen));
        hoja->setAccessibleName(
            QStringLiteral("Página %1 de %2").arg(i + 1).arg(documento->numPages()));
        hoja->setFrameShape(QFrame::Box);
        columna->addWidget(hoja, 0, Qt::AlignHCenter);
        // The drawn images are kept as well as shown, so pagina() and the sizing below can read
        // them.
        m_paginas << std::move(imagen);
    }

    Desplazamiento = new QScrollArea(this);
    Desplazamiento->setObjectName(QStringLiteral("Desplazamiento"));
    Desplazamiento->setWidget(hojas);
    Desplazamiento->setAlignment(Qt::AlignHCenter);
    Desplazamiento->setBackgroundRole(QPalette::Dark);
    auto *botones = new QDialogButtonBox(this);
    QPushButton *cerrar =
        botones->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("BotonCerrar"));
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *capa = new QVBoxLayout(this);
    capa->addWidget(Desplazamiento);
    capa->addWidget(botones);

    // The width of a page, and as tall as the screen allows.
    const QRect pantalla = (parent ? parent->screen() : screen())->availableGeometry();
    // At 96 dpi an A4 page draws about 794 by 1123 pixels: width 794 + 60 = 854, height 1123 + 80
    // = 1203, which on a screen 1080 pixels high is capped at 972.
    const int ancho = m_paginas.first().width() + 60;
    resize(qMin(ancho, pantalla.width() - 40),
           qMin(m_paginas.first().height() + 80, pantalla.height() * 9 / 10));
}

VistaPdf::~VistaPdf() = default;
