#pragma once

#include <QApplication>
#include <QWidget>

// Windows kept between uses are found again by their object name.

// The top-level window of type W with that object name; null when there is none.
template <class W> W *findWindow(const QString &name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (w->objectName() == name)
            if (auto *found = qobject_cast<W *>(w))
                return found;
    return nullptr;
}

// The window named W::Instancia among the top-level windows, or the one `make` makes on first
// use (its parent keeps it, or it frees itself as it closes): how the program finds or makes
// every window it reuses.
template <class W, class Make> W *findOrMakeWindow(Make make) {
    if (W *w = findWindow<W>(QLatin1String(W::Instancia)))
        return w;
    return make();
}

// The same for a window kept for one owner (a data module): a kept window that `fits` refuses
// was made for an owner that is gone, and is destroyed and made anew.
template <class W, class Make, class Fits> W *findOrMakeWindow(Make make, Fits fits) {
    W *w = findWindow<W>(QLatin1String(W::Instancia));
    if (w && !fits(*w)) {
        delete w;
        w = nullptr;
    }
    return w ? w : make();
}

// Moves a window so that its frame, what the user sees, is in the middle of its screen's
// work area.
void centerOnScreen(QWidget *window);
