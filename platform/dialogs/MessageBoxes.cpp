#include "platform/dialogs/MessageBoxes.h"

#include "db/Errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

QString oneBreakPerLine(QString text) {
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(u'\r', u'\n');
    return text;
}

std::unique_ptr<QMessageBox> makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &text) {
    auto box = std::make_unique<QMessageBox>(icon, ApplicationTitle.toString(), text,
                                             QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    // Messages break their lines with a line feed and a carriage return; a label draws each
    // as a break of its own. The message keeps its characters, the box shows one break.
    box->setText(oneBreakPerLine(text));
    // Set explicitly so that the caption does not depend on the loaded translation.
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

} // namespace

QString withFullStop(const QString &msg) {
    if (msg.isEmpty() || msg.back() <= u'.')
        return msg;
    return msg + u'.';
}

std::unique_ptr<QMessageBox> makeErrorBox(QWidget *parent, const QString &msg) {
    return makeBox(parent, QMessageBox::Critical, withFullStop(msg));
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent, const QString &msg) {
    return makeBox(parent, QMessageBox::NoIcon, msg);
}

void showError(QWidget *parent, const QString &msg) {
    makeErrorBox(parent, msg)->exec();
}

void showMessage(QWidget *parent, const QString &msg) {
    makeMessageBox(parent, msg)->exec();
}

QString exceptionText(std::exception_ptr error) {
    return db::userText(error);
}

void showException(std::exception_ptr error, QWidget *parent) {
    if (!error || db::isSilent(error))
        return;
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                   : QApplication::activeWindow();
    showError(parent, exceptionText(error));
}
