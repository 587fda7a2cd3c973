#pragma once

// TFerror's components (Uerror.ui), by their names:
//   Label1                 the heading; Label2 the caption "Detalle:"
//   error                  the error's message, read-only
//   BitBtn1                close

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;

namespace Ui {
class TFerror;
}

// The error dialog of the bulletin run and of the mail window: the heading "No se ha podido
// ejecutar o enviar el informe" and, under "Detalle:", the error's message in a read-only box
// that scrolls. A new one for every error; it frees itself when it closes.
class TFerror : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *Instancia = "Ferror";

    // What the user may do from the error besides closing it: a button before "&Cerrar"
    // that runs `hacer` and leaves the dialog open (a failure of it shows in the error box).
    struct Accion {
        QString texto;
        std::function<void()> hacer;
    };

    TFerror(const QString &mensaje, QWidget *parent = nullptr, const Accion &accion = {});
    ~TFerror() override;

    // Creates one for `mensaje`, shows it modally and frees it when the user closes it.
    static void mostrar(QWidget *parent, const QString &mensaje, const Accion &accion = {});

    // The button of the action; null without one.
    QPushButton *BotonAccion = nullptr;

private:
    std::unique_ptr<Ui::TFerror> ui;
};
