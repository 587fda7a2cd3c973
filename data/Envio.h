#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One attempt to mail an installation's bulletin, as INSTALACION_ENVIOS keeps it. The moment,
// the database user and the desk are the database's and the system's own, filled when the
// row is written.
struct Envio {
    enum class Resultado { Enviado, Rechazado, Fallido };
    struct Adjunto {
        QString nombre; // the name it went under
        qint64 bytes = 0;
        QByteArray sha256; // hexadecimal, lower case
    };

    int instalacion = 0;
    QString expediente;
    QString remitenteNombre, remitenteCorreo;
    QString destinatarioNombre, destinatarioCorreo;
    QString asunto;
    QByteArray messageId;
    QString servidor;
    QString respuesta; // the server's last reply
    Resultado resultado = Resultado::Fallido;
    QString motivo; // what the user was told
    QList<Adjunto> adjuntos; // in the message's order, the bulletin last
    QByteArray pdf;          // the bulletin, byte for byte; null when it could not be read

    // RESULTADO's letter: E, R or F.
    static QString letra(Resultado r);
    // Its words, as the history shows them: "Enviado", "Rechazado por el servidor", "Fallido".
    static QString texto(const QString &letra);
};

// A send as the history lists it.
struct EnvioVisto {
    int id = 0;
    QString expediente; // as it went
    QDateTime momento;
    QString destinatario; // "name <address>"
    QString resultado;    // E, R or F
    QString motivo;
    bool conPdf = false;
};
