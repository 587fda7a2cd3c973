// A slow link in front of a Firebird server, by hand: run the program (or isql-fb) against
// 127.0.0.1/PORT:/path/file.fdb and watch the round trips it costs.
//
//   slow_link [--retardo MS] [--ancho BYTES_POR_SEGUNDO] [--puerto PORT] [SERVIDOR[:PUERTO]]
//
// Every second in which something crossed, one line with the turnarounds and bytes so far;
// Ctrl+C ends it.

#include "bench/DelayProxy.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <system_error>
#include <thread>

namespace {
volatile std::sig_atomic_t stopped = 0;
void stop(int) {
    stopped = 1;
}
} // namespace

// Runs the proxy until SIGINT or SIGTERM sets the flag; the flag is read only once a second, after
// each sleep, so Ctrl+C takes up to about a second to end the loop and return 0.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Enlace lento en 127.0.0.1 delante de un servidor Firebird: retrasa cada "
                       "paquete en cada sentido y cuenta las idas y vueltas."));
    parser.addHelpOption();
    const QCommandLineOption delay(QStringLiteral("retardo"),
                                   QStringLiteral("Retardo en cada sentido, en milisegundos."),
                                   QStringLiteral("MS"), QStringLiteral("10"));
    const QCommandLineOption bandwidth(QStringLiteral("ancho"),
                                       QStringLiteral("Bytes por segundo en cada sentido (0: sin "
                                                      "límite)."),
                                       QStringLiteral("BYTES"), QStringLiteral("0"));
    const QCommandLineOption port(QStringLiteral("puerto"),
                                  QStringLiteral("Puerto en el que escucha (0: uno libre)."),
                                  QStringLiteral("PUERTO"), QStringLiteral("3051"));
    parser.addOptions({delay, bandwidth, port});
    parser.addPositionalArgument(QStringLiteral("servidor"),
                                 QStringLiteral("Dirección IPv4 y puerto del servidor "
                                                "(127.0.0.1:3050)."));
    parser.process(app);
    const QString target = parser.positionalArguments().value(0, QStringLiteral("127.0.0.1:3050"));
    const QString host = target.section(u':', 0, 0);
    const int targetPort = target.contains(u':') ? target.section(u':', 1).toInt() : 3050;

    try {
        // A listening port of 0 asks for a free one; proxy.port() then reports the one actually
        // bound, which is why the banner prints it rather than the option's value.
        bench::DelayProxy proxy(host.toStdString(), std::uint16_t(targetPort),
                                std::uint16_t(parser.value(port).toUInt()));
        proxy.setDelay(std::chrono::milliseconds(parser.value(delay).toInt()));
        proxy.setBandwidth(parser.value(bandwidth).toLongLong());
        // The bound port appears twice, as the listening address and in the connection string to
        // paste; the bandwidth part is printed only when a limit above zero was set.
        std::printf("Escuchando en 127.0.0.1:%u hacia %s (%d ms por sentido%s). Conexión: "
                    "127.0.0.1/%u:/ruta/archivo.fdb\n",
                    unsigned(proxy.port()), qPrintable(target), parser.value(delay).toInt(),
                    proxy.bandwidth() > 0
                        ? qPrintable(QStringLiteral(", %1 bytes/s").arg(proxy.bandwidth()))
                        : "",
                    unsigned(proxy.port()));
        std::fflush(stdout);
        // The handlers go in after the banner is flushed, so someone watching the output knows the
        // proxy is listening before Ctrl+C can end it.
        std::signal(SIGINT, stop);
        std::signal(SIGTERM, stop);
        bench::DelayProxy::Counters last;
        while (!stopped) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const auto c = proxy.counters();
            // A line is printed only when turnarounds or bytes toward the client changed since the
            // last printed line; traffic toward the server alone prints nothing.
            if (c.turnarounds != last.turnarounds || c.bytesToClient != last.bytesToClient) {
                std::printf("idas y vueltas: %lld, al servidor: %.1f kB, al puesto: %.1f kB, "
                            "conexiones: %lld\n",
                            static_cast<long long>(c.turnarounds), double(c.bytesToServer) / 1000,
                            double(c.bytesToClient) / 1000, static_cast<long long>(c.connections));
                std::fflush(stdout);
                // last is updated only when a line is printed, so each comparison is against the
                // last printed totals.
                last = c;
            }
        }
    } catch (const std::system_error &e) {
        // Only std::system_error is caught here, and it is reported as a failure to listen on the
        // requested port.
        std::fprintf(stderr, "No se puede escuchar en el puerto %s: %s\n",
                     qPrintable(parser.value(port)), e.what());
        return 1;
    }
    return 0;
}
