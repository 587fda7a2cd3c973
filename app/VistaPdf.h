#pragma once

#include <QDialog>
#include <QImage>
#include <QList>

class QScrollArea;

// A PDF seen inside the program: its pages drawn by poppler one under another, in a window
// that scrolls. Shows the bulletin exactly as a send kept it, whatever printer or reader the
// desk has.
class VistaPdf : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *Instancia = "VistaPdf";

    // Raises db::Refusal when `pdf` is not a document poppler can open.
    VistaPdf(const QByteArray &pdf, const QString &titulo, QWidget *parent = nullptr);
    ~VistaPdf() override;

    int paginas() const { return int(m_paginas.size()); }
    // Page `i` as drawn on screen.
    const QImage &pagina(int i) const { return m_paginas[i]; }

    QScrollArea *Desplazamiento;

private:
    QList<QImage> m_paginas;
};
