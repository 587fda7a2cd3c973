/*
 * Answers modal windows from a 10 ms timer: on each tick it looks at the application's active
 * modal widget, and a new one that is visible and active is written to `seen` and handed the next
 * queued answer. The answered widget is kept in `m_current` with an event filter on it, so later
 * ticks skip it until it hides. Widgets of the class named to leaveAlone are only written down
 * once and handed to their callback. The static factories build answers that press a button by its
 * text, fill in the output options, or note the button texts first.
 */
#include "tests/common/ModalAnswers.h"

#include "tests/common/WindowWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

ModalAnswers::ModalAnswers() {
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
    // A timer rather than a hook: a modal widget's own event loop keeps timers firing while it
    // blocks the test's code.
    m_timer.start(10);
}

ModalAnswers::~ModalAnswers() = default;

ModalAnswers::Answer ModalAnswers::toFile(const QString &path, bool *previewProposed) {
    return [path, previewProposed](QWidget *modal) {
        auto *preview = modal->findChild<QRadioButton *>(QStringLiteral("destinoVista"));
        auto *file = modal->findChild<QRadioButton *>(QStringLiteral("destinoArchivo"));
        auto *name = modal->findChild<QLineEdit *>(QStringLiteral("archivo"));
        // Any of the three named children missing aborts the run, because the answer would
        // otherwise have nothing to click.
        if (!preview || !file || !name)
            qFatal("%s is not the output options", modal->metaObject()->className());
        // Read before the click below changes which destination is checked.
        if (previewProposed)
            *previewProposed = preview->isChecked();
        file->click();
        name->setText(path);
        press(QStringLiteral("Aceptar"))(modal);
    };
}

ModalAnswers::Answer ModalAnswers::press(const QString &buttonText) {
    return [buttonText](QWidget *modal) {
        // An empty text means the message box's default button, or else its first button; a box
        // with neither is left as it is.
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && buttonText.isEmpty()) {
            QAbstractButton *b = box->defaultButton();
            if (!b)
                b = box->buttons().value(0);
            if (b)
                b->click();
            return;
        }
        // Texts are compared with their '&' shortcut marks removed, so "Aceptar" matches
        // "&Aceptar"; the first match in findChildren order is clicked.
        for (QAbstractButton *b : modal->findChildren<QAbstractButton *>())
            if (b->text().remove(u'&') == buttonText) {
                b->click();
                return;
            }
        // With no matching button the widget is rejected or closed, so a wrong text ends the
        // window instead of leaving the test waiting.
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
    };
}

ModalAnswers::Answer ModalAnswers::noteButtons(QStringList &buttons, Answer then) {
    // `buttons` is captured by reference, so the caller's list has to outlive the run of this
    // answer.
    return [&buttons, then = std::move(then)](QWidget *modal) {
        // Cleared on each run, so the list holds only the buttons of the widget answered last.
        buttons.clear();
        for (const QAbstractButton *b : modal->findChildren<QAbstractButton *>())
            buttons << b->text().remove(u'&');
        then(modal);
    };
}

bool ModalAnswers::eventFilter(QObject *watched, QEvent *event) {
    // Returns false in every case, so the hide event still reaches the widget.
    if (event->type() == QEvent::Hide && watched == m_current) {
        watched->removeEventFilter(this);
        m_current = nullptr;
    }
    return false;
}

void ModalAnswers::leaveAlone(const char *className, std::function<void(QWidget *)> onShown) {
    m_selfAnswering = className;
    m_onSelfAnswering = std::move(onShown);
}

// The title the window system shows, not the widget's own property.
QString ModalAnswers::shownTitle(const QWidget *w) {
    const QWindow *handle = w->windowHandle();
    return handle ? handle->title() : QStringLiteral("(sin ventana)");
}

void ModalAnswers::poll() {
    QWidget *modal = QApplication::activeModalWidget();
    // A widget already answered, or not visible yet, is left for a later tick.
    if (!modal || modal == m_current || !modal->isVisible())
        return;
    // inherits() matches subclasses of the named class too.
    if (!m_selfAnswering.isEmpty() && modal->inherits(m_selfAnswering.constData())) {
        // The list holds QPointers, so a deleted window's entry turns null and cannot match a new
        // widget at the same address.
        if (!m_selfAnswered.contains(modal)) {
            m_selfAnswered << modal;
            seen << (describe ? describe(modal)
                              : modal->metaObject()->className() + (u'|' + shownTitle(modal)));
            if (m_onSelfAnswering)
                m_onSelfAnswering(modal);
        }
        return;
    }
    // A window shown becomes active a moment later, from the event loop; a busy machine makes
    // that moment long. A window uncovered by a closed box is made active again by a desktop,
    // not by the offscreen platform: asked for here. One that never becomes active is answered
    // all the same after a while, with a warning, and the answer's own checks tell.
    if (!modal->isActiveWindow()) {
        // The wait starts only on the first tick that sees this widget inactive; later ticks
        // measure from that moment.
        if (m_activating != modal) {
            m_activating = modal;
            m_activatingSince.start();
            modal->activateWindow();
        }
        // Until kWindowWait has passed, the widget is tried again on later ticks.
        if (m_activatingSince.elapsed() < kWindowWait)
            return;
        qWarning("ModalAnswers: %s no llegó a ser la ventana activa",
                 qPrintable(modal->metaObject()->className() + (u'|' + shownTitle(modal))));
    }
    // Cleared, so the next widget that needs activation starts a wait of its own.
    m_activating = nullptr;
    // A kept dialog shown again is a new question: forget it when it hides.
    if (m_current)
        m_current->removeEventFilter(this);
    m_current = modal;
    modal->installEventFilter(this);
    if (describe) {
        seen << describe(modal);
    } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        QString entry = shownTitle(box) + u'|' + box->text();
        if (box->icon() == QMessageBox::Critical)
            entry += QStringLiteral("|error");
        seen << entry;
    } else {
        seen << modal->metaObject()->className() + (u'|' + shownTitle(modal));
    }
    // An unexpected widget has already been made current, so it is not written down twice while it
    // closes.
    if (m_answers.empty()) {
        seen << QStringLiteral("inesperado");
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->reject();
        else
            modal->close();
        return;
    }
    // Taken off the queue before it runs, so an answer that opens another modal widget finds the
    // next answer at the front.
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    a(modal);
}
