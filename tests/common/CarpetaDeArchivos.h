#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Files of a test's own, in a folder that goes with it: what an installation's attachments
// point at.
struct CarpetaDeArchivos {
    QTemporaryDir archivos;

    // Writes `bytes` to the folder under `nombre` and answers the file's full path.
    QString archivo(const QString &nombre, const QByteArray &bytes) {
        const QString ruta = QDir(archivos.path()).filePath(nombre);
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("no se puede escribir %s", qPrintable(ruta));
        return ruta;
    }
};
