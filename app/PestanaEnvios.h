#pragma once

#include "db/DataSource.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;
class TDatos;
class VistaPdf;

// The main window's fifth tab, "Envíos": the sends of the current installation, newest first
// (moment, recipient, result and reason), read again whenever the tab shows or the installation
// changes while it shows. For the chosen send: its bulletin PDF as it went, seen in the program
// or saved to a file, and its receipt printed.
class PestanaEnvios : public QWidget, public db::DataLink {
    Q_OBJECT
public:
    // `directorio` gives the configuration's Directory, where the receipt's project is.
    PestanaEnvios(TDatos &datos, std::function<QString()> directorio, QWidget *parent = nullptr);

    void dataEvent(db::DataEvent event, db::Field *field) override;
    // Reads the list again (done by itself when it shows).
    void leer();
    int envioElegido() const; // its ID; 0 with none
    // Writes the chosen send's PDF to `ruta`; false with a message shown when it cannot.
    bool guardarPdf(const QString &ruta);
    // Opens the chosen send's PDF in the program's own viewer (a window of its own, left
    // open); null with a message shown when there is none.
    VistaPdf *verPdf();
    // The chosen send's receipt through the report engine's setup dialog.
    void imprimirJustificante();

    QTableWidget *GridEnvios;
    QPushButton *BotonVerPdf;
    QPushButton *BotonGuardarPdf;
    QPushButton *BotonJustificante;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The chosen send's PDF; empty with a message shown when there is none.
    QByteArray pdfElegido();
    // The buttons that apply to the chosen send enabled, the others not.
    void ponerBotones();
    void BotonGuardarPdfClick();

    TDatos &m_datos;
    std::function<QString()> m_directorio;
    bool m_vieja = true; // the list may no longer be the current installation's
};
