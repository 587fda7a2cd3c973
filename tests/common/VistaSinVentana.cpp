/*
 * Writes each call the data module makes on the view into `registro` as a line with a prefix, and
 * reads that record back by prefix. Of the readers, only `tomar` empties the record.
 */
#include "tests/common/VistaSinVentana.h"

#include <cstdio>

namespace {
// avisos keeps this prefix in the lines it returns; ultimoAviso strips it.
const QString kMensaje = QStringLiteral("mensaje:");
} // namespace

QStringList VistaSinVentana::tomar(const QString &prefijo) {
    QStringList out;
    for (const QString &l : registro)
        if (l.startsWith(prefijo))
            out << l.mid(prefijo.size());
    // Cleared whether or not anything matched, entries under other prefixes included.
    registro.clear();
    return out;
}

QStringList VistaSinVentana::avisos() const {
    QStringList out;
    for (const QString &l : registro)
        if (l.startsWith(kMensaje))
            out << l;
    return out;
}

QString VistaSinVentana::ultimoAviso() const {
    for (auto it = registro.crbegin(); it != registro.crend(); ++it)
        if (it->startsWith(kMensaje))
            return it->mid(kMensaje.size());
    return QString();
}

QList<bool> VistaSinVentana::enviados() const {
    QList<bool> out;
    for (const QString &l : registro)
        if (l.startsWith(QLatin1String("enviado:")))
            out << (l == QLatin1String("enviado:S"));
    return out;
}

void VistaSinVentana::mostrarEnviado(bool e) {
    // The entry is written down whatever `sigueElEnviado` says; only the flag depends on it.
    if (sigueElEnviado)
        enviado = e;
    registro << (e ? QStringLiteral("enviado:S") : QStringLiteral("enviado:N"));
}

void VistaSinVentana::enfocarExpediente() {
    registro << QStringLiteral("foco:DBEdit2");
}

void VistaSinVentana::abrirEditorArmarios() {
    registro << QStringLiteral("editor:Farmarios");
    // The count goes up before the callback runs, so a callback that reads it sees its own
    // opening.
    ++aperturasArmarios;
    if (alAbrirArmarios)
        alAbrirArmarios();
}

void VistaSinVentana::abrirEditorDerivaciones() {
    registro << QStringLiteral("editor:Fderivaciones");
    ++aperturasDerivaciones;
    if (alAbrirDerivaciones)
        alAbrirDerivaciones();
}

void VistaSinVentana::mensaje(const QString &texto) {
    registro << kMensaje + texto;
    if (eco)
        std::fprintf(stderr, "%s\n", qPrintable(texto));
}
