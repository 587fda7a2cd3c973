/*
 * Report test helpers: writeFile replaces the contents of dir/name with UTF-8 text and aborts the
 * run if the file won't open; projectXml wraps report elements in a project document.
 */
#include "tests/platform/report/ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

QString writeFile(const QString &dir, const QString &name, const QString &text) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(text.toUtf8());
    return path;
}

QString projectXml(const QString &reports) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project version=\"1\">\n") +
           reports + QStringLiteral("\n</project>\n");
}
