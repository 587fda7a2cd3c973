/*
 * Reads a few text values, an optional wire-compression flag and optional mail settings from a
 * QSettings store, and returns any problem as a message instead of showing it. The no-argument
 * read() and readMail() open the system-scope native store and pass it to the overloads, which
 * also accept any other store. Each reader first resets its output, turns off fallbacks, and
 * treats an absent or unreadable store as "nothing configured" with no message. storeExists
 * decides whether the store is absent: on Windows it asks the registry for a native store, and
 * elsewhere it checks for the file.
 */
#include "platform/config/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <array>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Whether the key (registry) or file (INI) behind the store is there at all.
bool storeExists(const QSettings &store) {
#ifdef Q_OS_WIN
    // Only a native store on Windows is a registry key; an INI store falls through to the file
    // check below.
    if (store.format() == QSettings::NativeFormat) {
        // fileName() is "\HKEY_LOCAL_MACHINE\Software\Nirvelo\Trelmavondis":
        // look for the last part among the groups of its parent key.
        QString path = store.fileName();
        if (path.startsWith(u'\\'))
            path.remove(0, 1);
        // With no backslash left there is no parent key to ask, so the store is reported as
        // absent.
        const qsizetype cut = path.lastIndexOf(u'\\');
        if (cut < 0)
            return false;
        QSettings parent(path.left(cut), QSettings::NativeFormat);
        // Example: "HKEY_LOCAL_MACHINE\Software\A\B" splits into parent
        // "HKEY_LOCAL_MACHINE\Software\A" and child "B". Registry names ignore case, so the
        // comparison does too.
        return parent.childGroups().contains(path.mid(cut + 1), Qt::CaseInsensitive);
    }
#endif
    // Here fileName() is a path on disk, so the store exists only if that file does.
    return QFileInfo::exists(store.fileName());
}

} // namespace

std::optional<QString> Settings::read() {
    QSettings store(QSettings::NativeFormat, QSettings::SystemScope, Organization.toString(),
                    Application.toString());
    return read(store);
}

std::optional<QString> Settings::read(QSettings &store) {
    // Clearing first means a failed or partial read never leaves values from an earlier read
    // behind.
    clear();
    // Only this key: no organisation-wide or other fallback.
    store.setFallbacksEnabled(false);
    // In these cases the four values stay empty and compression stays false, with no message.
    if (!storeExists(store) || store.status() != QSettings::NoError)
        return std::nullopt;

    // The order of this table sets which values are already filled when a type error makes the
    // loop return early.
    const std::array<std::pair<const char *, QString *>, 4> values{{
        {"Basededatos", &m_basededatos},
        {"Usuario", &m_usuario},
        {"Impresos", &m_impresos},
        {"Directory", &m_directory},
    }};
    for (const auto &[name, target] : values) {
        const QString key = QString::fromLatin1(name);
        if (!store.contains(key))
            continue;
        const QVariant value = store.value(key);
        // Only text is accepted, so a registry number is refused here. Example: if Usuario is not
        // text, Basededatos stays filled while Impresos and Directory stay empty.
        if (value.typeId() != QMetaType::QString)
            return invalidType(key);
        *target = value.toString();
    }

    // This runs after the loop, so a missing key and an empty value both give NoDatabase.
    // CompresionRed is then never read and stays false.
    if (m_basededatos.isEmpty())
        return NoDatabase.toString();

    const QString compressionKey = WireCompressionKey.toString();
    if (store.contains(compressionKey)) {
        // A registry DWORD arrives as a number, an INI value as text (true and false are what
        // QSettings itself writes for a bool).
        const QVariant value = store.value(compressionKey);
        // An INI value containing a comma comes back as a list. It is joined again so the message
        // shows what was written.
        const QString shown = value.typeId() == QMetaType::QStringList
                                  ? value.toStringList().join(QStringLiteral(", "))
                                  : value.toString();
        // Example: " TRUE " becomes "true" and turns compression on.
        const QString text = shown.trimmed().toLower();
        if (text == u"1" || text == u"true")
            m_compresionRed = true;
        else if (!text.isEmpty() && text != u"0" && text != u"false")
            return QStringLiteral("El valor %1 de la configuración no es válido: «%2» (debe ser "
                                  "1 para comprimir la red o 0 para no hacerlo)")
                .arg(compressionKey, shown);
    }
    return std::nullopt;
}

void Settings::clear() {
    m_basededatos.clear();
    m_usuario.clear();
    m_impresos.clear();
    m_directory.clear();
    m_compresionRed = false;
}

std::optional<QString> Settings::readMail(Mail &mail) {
    QSettings store(QSettings::NativeFormat, QSettings::SystemScope, Organization.toString(),
                    Application.toString());
    return readMail(store, mail);
}

std::optional<QString> Settings::readMail(QSettings &store, Mail &mail) {
    // The reset gives absent keys, and a missing store, the default limit and no certificate.
    mail = Mail();
    store.setFallbacksEnabled(false);
    if (!storeExists(store) || store.status() != QSettings::NoError)
        return std::nullopt;

    const QString limitKey = MailLimitKey.toString();
    if (store.contains(limitKey)) {
        const QVariant value = store.value(limitKey);
        // A registry DWORD arrives as a number, an INI value as text.
        bool ok = false;
        qlonglong mb = 0;
        QString shown;
        // Number types convert directly and text is trimmed and parsed. Any other type leaves ok
        // false, so it always ends in the error below.
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            mb = value.toLongLong(&ok);
            shown = value.toString();
            break;
        case QMetaType::QString:
            shown = value.toString();
            mb = shown.trimmed().toLongLong(&ok);
            break;
        default:
            // The list is joined only for the message; the value is still refused.
            shown = value.toStringList().join(QStringLiteral(", "));
            break;
        }
        // The upper bound keeps the int cast below from overflowing. Examples: "0" and "abc" are
        // refused, and " 30 " gives 30. limitBytes() widens to qint64 before multiplying.
        if (!ok || mb < 1 || mb > std::numeric_limits<int>::max()) {
            return QStringLiteral("El valor %1 de la configuración no es válido: «%2» (debe ser "
                                  "un número entero de megabytes, por ejemplo %3)")
                .arg(limitKey, shown)
                .arg(Mail::DefaultLimitMB);
        }
        mail.limitMB = int(mb);
    }

    const QString certificateKey = MailCertificateKey.toString();
    if (store.contains(certificateKey)) {
        const QVariant value = store.value(certificateKey);
        // The mail settings are reset here because limitMB may already hold a value read above,
        // and an error must leave defaults.
        if (value.typeId() != QMetaType::QString) {
            mail = Mail();
            return QStringLiteral("El valor %1 de la configuración no es válido: debe ser la "
                                  "ruta de un archivo")
                .arg(certificateKey);
        }
        mail.certificate = value.toString();
    }
    return std::nullopt;
}

QString Settings::invalidType(const QString &name) {
    // read() returns this message when a value of its table is not text.
    return QStringLiteral("Invalid data type for '%1'").arg(name);
}

} // namespace platform
