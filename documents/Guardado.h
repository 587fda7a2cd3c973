#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

class TDatos;

// The object of type T (named T::Instancia) kept under the main window, or under the
// application without one, for one data module: the kept one when it serves `datos`, else one
// made anew (one kept for a data module that is no longer this one is destroyed). T is made as
// T(datos, principal) and tells its data module through datos().
template <class T> T &guardadoPara(TDatos &datos, QWidget *principal) {
    QObject *dueno = principal ? static_cast<QObject *>(principal) : QCoreApplication::instance();
    T *t = dueno ? dueno->findChild<T *>(QLatin1String(T::Instancia), Qt::FindDirectChildrenOnly)
                 : nullptr;
    if (t && &t->datos() == &datos)
        return *t;
    delete t;
    t = new T(datos, principal);
    if (!principal)
        t->setParent(dueno);
    return *t;
}
