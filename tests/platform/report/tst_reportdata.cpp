// The engine over real record sets: the two projects of reports/ on the demo database
// (the data module's own record sets), long lists, the restore of the record sets, the
// preview and setup dialog of a listing, and values at their full length read whole from the
// PDF without running into each other.

#include "data/UDatos.h"
#include "db/Connection.h"
#include "platform/report/Document.h"
#include "platform/report/Model.h"
#include "platform/report/Report.h"
#include "tests/common/Entorno.h"
#include "tests/common/SeedRows.h"
#include "tests/platform/report/Qinst.h"
#include "tests/platform/report/ReportTestSupport.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using report::Destination;

namespace {

// The tests' environment on the demo database, with the report engine over its data module.
struct Fixture : Entorno {
    // The loaded report file, the report selected in it, and its connections and parameters. The
    // runs go through output, and pdf is the renderer that toFile plugs in.
    report::ReportProject project;
    report::OutputSystem output;
    report::PdfRenderer pdf;

    // Nothing here shows the data module's boxes.
    explicit Fixture(const QStringList &seed = {}) : Entorno(kDemo, seed, kSinCajas) {
        project.setEngine(&output);
        // What the search dialog gives the listing's header.
        project.setParameter("Seleccion", "Todas");
    }
    // The bulletin's set-up: the four connections, DSinstalacion narrowed.
    void bulletin(int id = 0) {
        // Closes any project already open, so the fixture can set up the bulletin again after
        // another project was loaded. The connection names are the ones the bulletin's bands read
        // from.
        project.close();
        project.setProjectFile(report::projectPath(REPORTS_DIR, "Trelmavondis.rav"));
        project.open();
        QVERIFY(project.selectReport("Boletín de la instalación"));
        project.addConnection("RVDinstalacion", datos->DSinstalacion());
        project.addConnection("RVDarmarios", datos->DSarmarios());
        project.addConnection("RVDderivaciones", datos->DSderivaciones());
        project.addConnection("RVDinstalador", datos->Qinstalador());
        // With id 0 every installation stays in DSinstalacion, one per page. A positive id narrows
        // the set to that installation alone.
        if (id > 0) {
            datos->AbrirSoloInstalacion(id);
        }
    }
    // No setup dialog and no native output: execute renders straight to the given PDF path without
    // asking anything.
    void toFile(const QString &path) {
        output.setDefaultDestination(Destination::File);
        output.setSetupAllowed(false);
        output.setNativeOutput(false);
        output.setRenderer(&pdf);
        output.setOutputFileName(path);
    }
};

// Branch i gets ID 1000+i, floor i/4 and door Pi. For example, i = 5 gives ID 1005, PLANTA '1',
// PUERTA 'P5', N_CELDA '5' and the remark ending in 5. Four branches share each floor.
QStringList branchSeed(int installation, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("insert into INSTALACION_DERIVACIONES (ID, INSTALACION, "
                              "TIPO_SUMINISTRO, ESCALERA, PLANTA, PUERTA, N_COLUMNA, N_CELDA, "
                              "SECCION_FUERZA, SECCION_NEUTRO, SECCION_TIERRA, OBSERVACIONES) "
                              "values (%1, %2, 1, 'E', '%3', 'P%4', '3', '%4', 6, 6, 6, "
                              "'DERIVACIÓN AÑADIDA %4')")
                   .arg(1000 + i)
                   .arg(installation)
                   .arg(i / 4)
                   .arg(i);
    return out;
}

// A listing project over a record set of n generated rows.
std::unique_ptr<db::RecordSet> generatedRows(db::Transaction &tr, int n) {
    // Counts i from 1 up to n with a recursive query. EXPEDIENTE is i padded to ten digits (7
    // gives "0000000007"), every row has the same FECHA, and LOCALIZACION reads "CALLE NÚMERO i".
    // The anchor row is always returned, so any n below 1 still yields one row.
    auto q = std::make_unique<db::RecordSet>(tr, QStringLiteral("Filas"));
    q->selectSql = {
        QStringLiteral(
            "with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n "
            "where i < %1) select i as ID, lpad(i, 10, '0') as EXPEDIENTE, cast('2025-03-14' as "
            "timestamp) as FECHA, 'N' as ENVIADO, 'CALLE NÚMERO ' || i as LOCALIZACION, "
            "'TITULAR ' || i as SOLICITANTE_NOMBRE from n")
            .arg(n)};
    return q;
}

// n letters of the widest kinds, W and Ñ, in a pattern that differs with k.
QString widest(int n, int k) {
    // Repeats (k % 5 + 1) W's followed by an Ñ and cuts the result to n. For example, k = 2 and n
    // = 6 gives "WWWÑWW". An n of 0 gives an empty string.
    const QString unit = QString(k % 5 + 1, u'W') + QStringLiteral("Ñ");
    QString out;
    while (out.size() < n)
        out += unit;
    return out.left(n);
}

// Installation 900 with every column at its full declared length, and the same for the rows
// it shows: its reference rows, its cabinet, its branch, its installer and its manager.
QStringList fullLengthSeed() {
    // Each call of t uses the next k, so neighbouring values differ in pattern. Each value comes
    // back already quoted for the SQL.
    int k = 0;
    auto t = [&](int n) { return u'\'' + widest(n, k++) + u'\''; };
    const QString big = QStringLiteral("9999999.99");
    QStringList sql;
    for (const char *table :
         {"CABLE", "TENSION_SUMINISTRO", "CENTRALIZACION", "LOCALIZACION", "TIPO_BIS",
          "DISPOSICION_ARMARIO", "DISPOSICION_DI", "TIPO_SUMINISTRO_DERIVACION"})
        sql << QStringLiteral("insert into %1 (ID, DESCRIPCION) values (900, %2)")
                   .arg(QLatin1String(table), t(250));
    for (const char *table : {"TIPO_SUMINISTRO", "MODELO_CAJA", "UBICACION", "NATURAL_CAJA",
                              "SITUACION_PORTAL", "TIPO_NUM_CGPO", "TIPO_ARMARIO"})
        sql << QStringLiteral("insert into %1 (ID, CODIGO, DESCRIPCION) values (900, %2, %3)")
                   .arg(QLatin1String(table), t(25), t(250));
    sql << QStringLiteral("insert into ACOMETIDA (ID, TIPO, DESCRIPCION) values (900, %1, %2)")
               .arg(t(25), t(250));
    for (const char *table : {"INTESIDAD_BASE", "INTESIDAD_FUSIBLE"})
        sql << QStringLiteral("insert into %1 (ID, CODIGO, INTENSIDAD) values (900, %2, %3)")
                   .arg(QLatin1String(table), t(25), big);
    const QString province = t(25);
    // The town's code is 21 letters and "0000", 25 characters. The place takes that quoted text up
    // to its third zero and adds "1", so its code differs from the town's only in the last digit.
    const QString town = u'\'' + widest(21, k++) + QStringLiteral("0000'");
    const QString place = town.left(25) + QStringLiteral("1'");
    // The province first, then the town and the place as population entities of that province.
    sql << QStringLiteral("insert into VORTAN_PROVINCIA values (%1, %2)").arg(province, t(250));
    for (const QString &code : {town, place})
        sql << QStringLiteral("insert into VORTAN_ENTIDAD_POBLACION values (%1, %2, %3)")
                   .arg(code, t(250), province);
    sql << QStringLiteral("insert into INSTALADOR (ID, NOMBRE, CIF, TELEFONO, MUNICIPIO, "
                          "CODIGO_POSTAL, CALLE, CALLE_NUMERO, CARNET, CORREO, SMTP_SERVIDOR, "
                          "SMTP_AUTENTIFICACION) values (900, %1, %2, %3, %4, %5, %6, %7, %8, "
                          "%9, 'smtp.ejemplo.es', 'N')")
               .arg(t(250), t(25), t(25), t(250), t(25), t(250), t(25), t(25), t(250));
    sql << QStringLiteral("insert into GESTORES (ID, NOMBRE, EMAIL, TELEFONO) values (900, %1, "
                          "%2, %3)")
               .arg(t(250), t(250), t(25));
    // Given without a column list, so these values must follow INSTALACION's columns in their
    // declared order, one per column.
    QStringList v = {QStringLiteral("900"),
                     t(25),
                     "900",
                     big,
                     t(250),
                     t(25),
                     t(25),
                     t(25),
                     t(25),
                     t(25),
                     t(250),
                     t(25),
                     t(250),
                     t(25),
                     t(25),
                     t(250),
                     "900",
                     "900",
                     "900",
                     big,
                     "900",
                     "900",
                     "900",
                     "900",
                     "900",
                     t(250),
                     "900",
                     t(250),
                     t(250),
                     t(25),
                     t(25),
                     t(25),
                     t(25),
                     t(25),
                     t(25),
                     big,
                     big,
                     big,
                     "900",
                     "900",
                     "900",
                     t(250),
                     "900",
                     QStringLiteral("'2025-12-31 23:59:58'"),
                     t(250),
                     t(250),
                     province,
                     town,
                     place,
                     "'N'",
                     "900",
                     "900"};
    sql << QStringLiteral("insert into INSTALACION values (") + v.join(u',') + u')';
    // 2147483647 is the largest 32-bit integer, placed in each of the cabinet's last three
    // columns.
    sql << QStringLiteral("insert into INSTALACION_ARMARIO values (900, 900, 900, 900, 900, "
                          "2147483647, 2147483647, 2147483647)");
    // %6 is used for all three sections.
    sql << QStringLiteral("insert into INSTALACION_DERIVACIONES values (900, 900, 900, %1, %2, "
                          "%3, %4, %5, %6, %6, %6, %7)")
               .arg(t(25), t(25), t(25), t(25), t(25), big, t(250));
    return sql;
}

// The demo's installation 4 with what an office types: a long manager's address, a
// staircase spelt out, a branch charging a car.
QStringList officeSeed() {
    // Changes the demo's installation 4 in place and adds branch 901 to it. The manager's name and
    // mail are long enough to test wrapping.
    return {QStringLiteral("insert into GESTORES (ID, NOMBRE, EMAIL, TELEFONO) values (901, "
                           "'RODRÍGUEZ SANTAMARÍA, FRANCISCO JAVIER', "
                           "'nuevos.suministros.zona.sur.expedientes@distribuidora-ejemplo.es', "
                           "'955 123 456')"),
            QStringLiteral("update INSTALACION set GESTOR=901, LOCALIZA_ESCALERA='ESCALERA "
                           "IZQUIERDA', LOCALIZA_PISO='ENTREPLANTA', LOCALIZA_PUERTA='DERECHA' "
                           "where ID=4"),
            QStringLiteral("insert into INSTALACION_DERIVACIONES values (901, 4, 8, '2', 'S1', "
                           "'VE12', '2', '4', 10, 10, 10, 'PLAZA 12 DEL GARAJE COMUNITARIO')")};
}

// A report's field: where it reads, what it prints after the value, how it fits.
struct FieldRef {
    // connection is the one resolved from the band or section, or from the item itself. suffix is
    // printed right after the value.
    QString connection, name, suffix;
    report::Fit fit;
    report::FontSpec font;
    float width;
};

// Takes only Field items. An item's own connection overrides the one inherited from its section.
void collectFields(const report::Band &band, const QString &connection,
                   std::vector<FieldRef> &out) {
    for (const report::Item &i : band.items)
        if (i.kind == report::Item::Kind::Field)
            out.push_back({i.connection.isEmpty() ? connection : i.connection, i.field, i.suffix,
                           i.fit, i.font, i.width});
}

// A section's own connection is passed down to its four bands and, recursively, to its child
// sections. A section with no connection keeps the one it inherited.
void collectFields(const report::Section &s, const QString &connection,
                   std::vector<FieldRef> &out) {
    const QString inner = s.connection.isEmpty() ? connection : s.connection;
    for (const report::Band *b : {&s.band, &s.header, &s.footer, &s.empty})
        collectFields(*b, inner, out);
    for (const report::Section &c : s.children)
        collectFields(c, inner, out);
}

// Removes every whitespace character, so "A B\nC" becomes "ABC". A box can then be compared
// however its words were split into lines.
QString withoutBlanks(QString s) {
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    return s.remove(blanks);
}

// What poppler reads inside each text box of the document, blanks left out, box by box and
// page by page. Fails when a word lies outside every box or sticks out of its own, when two
// words overlap, when a word straddles the top of the page footer, or when a box reads
// otherwise than the layout wrote it.
QStringList readBoxes(const report::Document &doc, const QString &pdf, float footerTop) {
    // On a page count that differs from the layout's, it only warns and returns an empty list,
    // with no failure recorded.
    QStringList read;
    const auto pages = pdfWords(pdf);
    if (int(pages.size()) != doc.pageCount()) {
        qWarning() << "pages" << pages.size() << doc.pageCount();
        return {};
    }
    for (int p = 0; p < doc.pageCount(); ++p) {
        // Only the page's text primitives count as boxes.
        std::vector<const report::Primitive *> boxes;
        for (const report::Primitive &prim : doc.pages[size_t(p)].items)
            if (prim.kind == report::Primitive::Kind::Text)
                boxes.push_back(&prim);
        std::vector<std::vector<PdfWord>> inBox(boxes.size());
        const std::vector<PdfWord> &words = pages[size_t(p)];
        for (size_t w = 0; w < words.size(); ++w) {
            const PdfWord &word = words[w];
            const QString where = QStringLiteral("page %1, \"%2\" at %3,%4")
                                      .arg(p + 1)
                                      .arg(word.text)
                                      .arg(word.box.x())
                                      .arg(word.box.y());
            // A word goes to the first box whose rectangle, grown by 1 point on each side, holds
            // the word's centre. Where boxes overlap, the earlier one in the page's list wins.
            size_t b = 0;
            while (b < boxes.size() && !QRectF(boxes[b]->x, boxes[b]->y, boxes[b]->w, boxes[b]->h)
                                            .adjusted(-1, -1, 1, 1)
                                            .contains(word.box.center()))
                ++b;
            if (b == boxes.size()) {
                QTest::qFail(qPrintable("outside every box: " + where), __FILE__, __LINE__);
                return {};
            }
            // A word may reach up to 1 point past either side of its box.
            if (word.box.left() < boxes[b]->x - 1 ||
                word.box.right() > boxes[b]->x + boxes[b]->w + 1) {
                QTest::qFail(qPrintable("wider than its box: " + where), __FILE__, __LINE__);
                return {};
            }
            // A word fails here only if it reaches more than 0.5 point above the footer's top and
            // more than 0.5 point below it.
            if (word.box.top() < footerTop - 0.5 && word.box.bottom() > footerTop + 0.5) {
                QTest::qFail(qPrintable("into the page footer: " + where), __FILE__, __LINE__);
                return {};
            }
            // Each pair of words is compared once, against later words only. Overlaps of 0.3 point
            // or less in either direction are let through, so words that merely touch pass.
            for (size_t o = w + 1; o < words.size(); ++o) {
                const QRectF both = word.box.intersected(words[o].box);
                if (both.width() > 0.3 && both.height() > 0.3) {
                    QTest::qFail(
                        qPrintable(QStringLiteral("overlaps \"%1\": ").arg(words[o].text) + where),
                        __FILE__, __LINE__);
                    return {};
                }
            }
            inBox[b].push_back(word);
        }
        for (size_t b = 0; b < boxes.size(); ++b) {
            std::vector<PdfWord> &ws = inBox[b];
            // Words within 1 point of the same top are one line and are read left to right; lines
            // are read top to bottom. The stable sort keeps poppler's order for ties.
            std::stable_sort(ws.begin(), ws.end(), [](const PdfWord &a, const PdfWord &c) {
                if (std::abs(a.box.top() - c.box.top()) > 1)
                    return a.box.top() < c.box.top();
                return a.box.left() < c.box.left();
            });
            QString text;
            for (const PdfWord &w : ws)
                text += w.text;
            text = withoutBlanks(text);
            // Pages are numbered from 1 here, so page-number texts resolve as they were printed.
            const QString written = withoutBlanks(doc.textOf(*boxes[b], p + 1));
            if (text != written) {
                QTest::qFail(qPrintable(QStringLiteral("page %1 reads \"%2\" for \"%3\"")
                                            .arg(p + 1)
                                            .arg(text, written)),
                             __FILE__, __LINE__);
                return {};
            }
            // One entry per box, in box order and then page order. A box with no words and empty
            // text adds an empty string.
            read << text;
        }
    }
    return read;
}
} // namespace

class TestReportData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bulletinPdf();
    void bulletinOfEveryDossier();
    void bulletinBranchesContinueOnNewPages();
    void recordSetsRestored();
    void listingPdf();
    void longListContinuesWithHeader();
    void listingPreviewFromSetup();
    void listingSetupCancelled();
    void valuesReadWhole_data();
    void valuesReadWhole();
    void unitsOnlyWithValues_data();
    void unitsOnlyWithValues();
    void pageBegunOnlyWithSomethingToPrint_data();
    void pageBegunOnlyWithSomethingToPrint();
    void countOfTheRows_data();
    void countOfTheRows();

private:
    // Holds the PDFs and the project files the tests write. It is removed with the test object.
    QTemporaryDir m_dir;
};

void TestReportData::initTestCase() {
    // Every later test writes into this directory, so an invalid one stops them all here.
    QVERIFY(m_dir.isValid());
}

void TestReportData::bulletinPdf() {
    Fixture f;
    f.bulletin(1);
    const QString file = QDir(m_dir.path()).filePath("Exp2500123450.pdf");
    f.toFile(file);
    QVERIFY(f.project.execute());
    QVERIFY(QFile::exists(file));

    // Each row splits on '|'. The name must belong to one of the Helvetica, Times or Courier
    // families, the type must be Type 1, the encoding WinAnsi, and the fourth field "no".
    for (const QString &row : pdfFontRows(file)) {
        const QStringList c = row.split('|');
        QVERIFY2(QRegularExpression("^(Helvetica|Times|Courier)").match(c[0]).hasMatch(),
                 qPrintable(row));
        QCOMPARE(c[1], "Type 1");
        QCOMPARE(c[2], "WinAnsi");
        QCOMPARE(c[3], "no");
    }
    const QString text = pdfText(file);
    for (const char *s :
         {"BOLETÍN DE LA INSTALACIÓN DE ENLACE", "2500123450", "14/03/2025",
          "COMUNIDAD DE PROPIETARIOS RIBERA DE CURTIDORES 47", "H81234569", "914 671 234",
          "CALLE DE LA RIBERA DE CURTIDORES", "28005", "INSTALACIONES ELÉCTRICAS EJEMPLO, S.L.",
          "oficina@instalaciones-ejemplo.es", "GARCÍA LÓPEZ, MARÍA",
          "ADMINISTRADOR: FINCAS CENTRO, S.L. CONTACTO D. LUIS PEÑA", "98,50", "mm²",
          "página 1 de"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);

    // Each cabinet and each branch, as a row of its table.
    auto a = f.tdb.attach();
    // Builds one pattern per cabinet: its column count at the start of a line, then any text, then
    // its cell count and circuit number. For example, 3, 12 and 1 give "\n\s*3\s+\S.*\s12\s+1\s".
    db::Statement cab(*a->transaction);
    cab.prepare("select N_COLUMNAS, N_CELDAS, N_CIRCUITO from INSTALACION_ARMARIO where "
                "INSTALACION=1");
    cab.openCursor();
    int cabinets = 0;
    for (bool more = cab.fetch(); more; more = cab.fetch(), ++cabinets) {
        const QRegularExpression row(QStringLiteral("\\n\\s*%1\\s+\\S.*\\s%2\\s+%3\\s")
                                         .arg(cab.value(0).toInt())
                                         .arg(cab.value(1).toInt())
                                         .arg(cab.value(2).toInt()));
        QVERIFY2(row.match(text).hasMatch(), qPrintable(row.pattern()));
    }
    // The counts expected for the demo's installation 1: two cabinets and, below, eleven branches.
    QCOMPARE(cabinets, 2);
    db::Statement der(*a->transaction);
    der.prepare("select ESCALERA, PLANTA, PUERTA, N_COLUMNA, N_CELDA, OBSERVACIONES from "
                "INSTALACION_DERIVACIONES where INSTALACION=1");
    der.openCursor();
    int branches = 0;
    for (bool more = der.fetch(); more; more = der.fetch(), ++branches) {
        // The first five columns, escaped, must stand in order at the start of a line. Only the
        // first 25 characters of the remark are checked, against text with its whitespace
        // simplified.
        QString pattern = QStringLiteral("\\n\\s*");
        for (int c = 0; c < 5; ++c)
            pattern += QRegularExpression::escape(der.value(c).toString()) + "\\s+";
        const QRegularExpression row(pattern);
        QVERIFY2(row.match(text).hasMatch(), qPrintable(pattern));
        const QString obs = der.value(5).toString();
        if (!obs.isEmpty())
            QVERIFY2(text.simplified().contains(obs.left(25)), qPrintable(obs));
    }
    QCOMPARE(branches, 11);
}

// One project set up once; each pass narrows DSinstalacion to a different installation before
// laying out again.
void TestReportData::bulletinOfEveryDossier() {
    Fixture f;
    f.bulletin();
    for (int id = 1; id <= 5; ++id) {
        f.datos->AbrirSoloInstalacion(id);
        const QString expediente = f.datos->DSinstalacion()["EXPEDIENTE"].asString();
        const auto doc = f.project.layOut();
        const QStringList t = doc->texts(0);
        QVERIFY(t.contains(expediente));
        QVERIFY(t.contains(f.datos->DSinstalacion()["LOCALIZA_CALLE"].asString()));
        // The page-count text matches whatever total the layout gave.
        QVERIFY(t.contains(QStringLiteral("página 1 de %1").arg(doc->pageCount())));
    }
    // And it previews.
    f.output.setSetupAllowed(false);
    f.output.setDefaultDestination(Destination::Preview);
    ModalAnswers &answers = f.respuestas;
    // The answer waits until the preview's page widget reports at least one page drawn, then
    // presses Cerrar. seen records the one window shown.
    answers.push([](QWidget *preview) {
        QVERIFY(QTest::qWaitFor([&] {
            return preview->findChild<QWidget *>("pagina")->property("paginasDibujadas").toInt() >
                   0;
        }));
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(f.project.execute());
    QCOMPARE(answers.seen, QStringList({"report::PreviewWindow|Report Preview"}));
}

void TestReportData::bulletinBranchesContinueOnNewPages() {
    // Seventy branches are added to installation 1, enough for the table to run past its first
    // page.
    Fixture f(branchSeed(1, 70));
    f.bulletin(1);
    const auto doc = f.project.layOut();
    const int n = doc->pageCount();
    QVERIFY2(n >= 2, qPrintable(QString::number(n)));
    int rows = 0;
    for (int p = 0; p < n; ++p) {
        const QStringList t = doc->texts(p);
        QVERIFY(t.contains("2500123450")); // page header
        QVERIFY(t.contains(QStringLiteral("página %1 de %2").arg(p + 1).arg(n)));
        // Counts door texts "P0" to "P69": a P followed by at most two characters that read as a
        // number. A bare "P" is left out.
        for (const QString &s : t)
            if (s.startsWith("P") && s.size() <= 3 && s.mid(1).toInt() >= 0 && s != "P")
                ++rows;
        // Each continuation page repeats the branch table's title and column header.
        if (p > 0) {
            QVERIFY(t.contains("DERIVACIONES INDIVIDUALES")); // the table's header again
            QVERIFY(t.contains("Escal."));
        }
    }
    QCOMPARE(rows, 70);
    // The rows keep their order across pages.
    QStringList order;
    // "DERIVACIÓN AÑADIDA " is 19 characters, so mid(19) leaves the branch's number.
    for (int p = 0; p < n; ++p)
        for (const QString &s : doc->texts(p))
            if (s.startsWith("DERIVACIÓN AÑADIDA"))
                order << s.mid(19);
    QCOMPARE(order.size(), 70);
    // Together with the size of 70, each number from 0 to 69 is found once.
    for (int i = 0; i < 70; ++i)
        QVERIFY(order.contains(QString::number(i)));
}

// Moves the sets before the run and checks afterwards that the same row is current and the closed
// installer set is closed again. The same is checked after a run that fails.
void TestReportData::recordSetsRestored() {
    Fixture f;
    f.bulletin(); // not narrowed: every installation, each on its own page
    db::RecordSet &inst = f.datos->DSinstalacion();
    inst.moveTo(3);
    const QVariant id = inst["ID"].value();
    f.datos->DSarmarios().moveTo(1);
    QCOMPARE(f.datos->DSarmarios().recNo(), 1);
    QVERIFY(!f.datos->Qinstalador().active());
    const QString file = QDir(m_dir.path()).filePath("todas.pdf");
    f.toFile(file);
    QVERIFY(f.project.execute());
    // Each of the five installations must start at least one page.
    QVERIFY(f.output.lastPageCount() >= 5); // one installation per page at least
    QCOMPARE(inst.recNo(), 3);
    QCOMPARE(inst["ID"].value(), id);
    QVERIFY(f.datos->DSarmarios().active());
    QCOMPARE(f.datos->DSarmarios().recNo(), 1);
    QVERIFY(!f.datos->Qinstalador().active());
    const QString text = pdfText(file);
    for (const char *e : {"2500123450", "2500131021", "2500148719", "2500155300", "2500162042"})
        QVERIFY2(text.contains(e), e);

    // The same after a failed run: a field the record set lacks.
    const QString bad = writeFile(m_dir.path(), "malo.rav",
                                  projectXml("<report name=\"M\"><detail "
                                             "connection=\"RVDinstalacion\"><band height=\"5\">"
                                             "<field name=\"NO_EXISTE\" x=\"0\" y=\"0\" "
                                             "width=\"5\" height=\"5\"/></band></detail>"
                                             "</report>"));
    f.project.close();
    f.project.setProjectFile(bad);
    f.project.open();
    // The report is named "M" but is selected as "m", so selection by name ignores case.
    QVERIFY(f.project.selectReport("m"));
    QString error;
    // The error is caught only so its message can be checked. If no error is thrown, error stays
    // empty and the check below fails.
    try {
        f.project.execute();
    } catch (const report::ReportError &e) {
        error = e.message();
    }
    QVERIFY2(error.contains("no tiene el campo \"NO_EXISTE\""), qPrintable(error));
    QCOMPARE(inst.recNo(), 3);
    QVERIFY(!f.datos->Qinstalador().active());
}

void TestReportData::listingPdf() {
    Fixture f;
    auto qinst = makeQinst(*f.datos);
    qinst->open();
    // The row is moved before the run, so the check after it shows the run puts the cursor back.
    qinst->moveTo(2);
    f.project.setProjectFile(report::projectPath(REPORTS_DIR, "Listado.rav"));
    f.project.open();
    QVERIFY(f.project.selectReport("Listado"));
    f.project.addConnection("RVqlinst", *qinst);
    f.output.setTitles(report::Titles::listing());
    const QString file = QDir(m_dir.path()).filePath("listado.pdf");
    f.toFile(file);
    QVERIFY(f.project.execute());
    QCOMPARE(qinst->recNo(), 2);
    const QString text = pdfText(file);
    for (const char *s : {"Listado de instalaciones", "Ident.", "Nº Expdte", "Fecha", "Env.",
                          "Localización de la instalación", "página 1 de 1",
                          "CALLE DE LA RIBERA DE CURTIDORES, 47", "(28005)"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // The listing prints the day it runs, in day/month/year form.
    QVERIFY(text.contains(QDate::currentDate().toString("dd/MM/yyyy")));
    // Each row must have its ID, expedient, date and sent flag in that order at the start of a
    // line. The date is written the way the field displays it.
    for (int row = 0; row < qinst->recordCount(); ++row) {
        const QRegularExpression line(
            QStringLiteral("\\n\\s*%1\\s+%2\\s+%3\\s+%4\\s")
                .arg(qinst->valueAt(row, (*qinst)["ID"]).toInt())
                .arg(qinst->valueAt(row, (*qinst)["EXPEDIENTE"]).toString())
                .arg(QRegularExpression::escape(
                    (*qinst)["FECHA"].textOf(qinst->valueAt(row, (*qinst)["FECHA"]), true)))
                .arg(qinst->valueAt(row, (*qinst)["ENVIADO"]).toString()));
        QVERIFY2(line.match(text).hasMatch(), qPrintable(line.pattern()));
    }
}

void TestReportData::longListContinuesWithHeader() {
    Fixture f;
    // 300 rows, so the listing runs to at least four pages.
    auto rows = generatedRows(f.datos->IBTrans(), 300);
    f.project.setProjectFile(report::projectPath(REPORTS_DIR, "Listado.rav"));
    f.project.open();
    QVERIFY(f.project.selectReport("LISTADO"));
    f.project.addConnection("RVqlinst", *rows);
    const auto doc = f.project.layOut();
    // layOut opens the set for the run and closes it again, since it was not open before.
    QVERIFY(!rows->active()); // opened for the run, closed again
    const int n = doc->pageCount();
    QVERIFY(n >= 4);
    int expected = 1;
    // 10 mm of top margin plus 16 mm of page header, in points: 26 × 72 / 25.4 ≈ 73.7. The column
    // header must start within 1 mm of that.
    const float headerBottom = (10 + 16) * 72 / 25.4f;
    for (int p = 0; p < n; ++p) {
        const auto &items = doc->pages[size_t(p)].items;
        // The column header comes first in the body of every page, right under the page
        // header; the rows follow in order.
        float headerY = -1;
        for (const auto &i : items)
            if (i.text == "Ident.")
                headerY = i.y;
        QVERIFY2(headerY >= 0, qPrintable(QString("page %1").arg(p + 1)));
        QVERIFY(headerY < headerBottom + 72 / 25.4f); // its text 0.6 mm into the band
        // expected counts rows across pages, so any row that is lost, repeated or out of order
        // fails the text comparison.
        for (const auto &i : items)
            if (i.text.startsWith("CALLE NÚMERO ")) {
                QVERIFY(i.y > headerY);
                QCOMPARE(i.text, QStringLiteral("CALLE NÚMERO %1").arg(expected++));
            }
        QVERIFY(doc->texts(p).contains(QStringLiteral("página %1 de %2").arg(p + 1).arg(n)));
    }
    // 300 rows plus the starting value of 1.
    QCOMPARE(expected, 301);
}

void TestReportData::listingPreviewFromSetup() {
    Fixture f;
    // 1000 rows, enough for more than ten pages.
    auto rows = generatedRows(f.datos->IBTrans(), 1000);
    f.project.setProjectFile(report::projectPath(REPORTS_DIR, "Listado.rav"));
    f.project.open();
    QVERIFY(f.project.selectReport("Listado"));
    f.project.addConnection("RVqlinst", *rows);
    f.output.setTitles(report::Titles::listing());
    ModalAnswers &answers = f.respuestas;
    // The setup dialog is answered first and the preview second, in the order the run shows them.
    answers.push(ModalAnswers::press("Aceptar")); // preview is proposed
    int lastPage = 0;
    answers.push([&](QWidget *preview) {
        QWidget *view = preview->findChild<QWidget *>("pagina");
        QVERIFY(QTest::qWaitFor([&] { return view->property("paginasDibujadas").toInt() > 0; }));
        // Only the page on screen has been drawn so far; ultimaPagina counts from 0.
        QCOMPARE(view->property("ultimaPagina").toInt(), 0); // only the page on screen
        ModalAnswers::press("Última")(preview);
        lastPage = preview->findChild<QSpinBox *>("numeroPagina")->value();
        // After Última, the spin box shows the last page numbered from 1, and the view must reach
        // that page, numbered from 0.
        QVERIFY(QTest::qWaitFor(
            [&] { return view->property("ultimaPagina").toInt() == lastPage - 1; }));
        ModalAnswers::press("Cerrar")(preview);
    });
    QVERIFY(f.project.execute());
    QCOMPARE(answers.seen,
             QStringList({"report::SetupDialog|Opciones", "report::PreviewWindow|Visualizar"}));
    QVERIFY(lastPage > 10);
    QCOMPARE(f.output.lastPageCount(), lastPage);
    QVERIFY(!rows->active());
}

namespace {

// n rows (none when n is 0, at most the server's 1024 levels of recursion): "CALLE NÚMERO 1"...
std::unique_ptr<db::RecordSet> rowsOf(db::Transaction &tr, int n) {
    // The anchor limit is max(n, 1), so the query stays valid for n = 0 while "i <= 0" then drops
    // every row. For example, n = 3 gives CALLE NÚMERO 1 to 3.
    auto q = std::make_unique<db::RecordSet>(tr, QStringLiteral("Filas"));
    q->selectSql = {QStringLiteral("with recursive n(i) as (select 1 from rdb$database union all "
                                   "select i + 1 from n where i < %1) select i as ID, 'CALLE "
                                   "NÚMERO ' || i as LOCALIZACION from n where i <= %2")
                        .arg(std::max(n, 1))
                        .arg(n)};
    return q;
}

// The rows ("CALLE NÚMERO ...") on each page of a document.
QList<int> rowsPerPage(const report::Document &doc) {
    // Counts texts that are a whole row label, so any other text starting with those words is
    // ignored.
    QList<int> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        out << int(doc.texts(p).filter(QRegularExpression("^CALLE NÚMERO \\d+$")).size());
    return out;
}

} // namespace

// A4 is 297 mm high; 297 − 20 − 7 leaves 270 mm, which is 27 bands of 10 mm.
void TestReportData::pageBegunOnlyWithSomethingToPrint_data() {
    // An A4 page with 10 mm margins and a 7 mm page header leaves 270 mm: 27 rows of 10 mm fill
    // it exactly.
    QTest::addColumn<QString>("before"); // report bands before the detail
    QTest::addColumn<QString>("inside"); // the detail's header | its empty band and footer
    QTest::addColumn<QString>("after");  // report bands after the detail
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("perPage");
    QTest::addColumn<QStringList>("lastPage"); // texts the last page holds besides its rows
    const QString footer =
        "<footer height=\"8\"><text x=\"0\" y=\"1\" width=\"80\" height=\"5\">FIN DE LA "
        "LISTA</text></footer>";
    const QString header =
        "<header height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">COLUMNAS</text>"
        "</header>";
    const QString title = "<title height=\"255\"><text x=\"0\" y=\"0\" width=\"80\" "
                          "height=\"5\">TÍTULO</text></title>";
    // 26 rows take 260 mm, leaving 10 mm, enough for the 8 mm footer.
    QTest::addRow("footer with room")
        << "" << footer << "" << 26 << QList<int>{26} << QStringList{"FIN DE LA LISTA"};
    // With 27 rows the footer doesn't fit. The last row moves with it to a new page rather than
    // the footer going over alone, giving {26, 1}.
    QTest::addRow("footer after a full page")
        << "" << footer << "" << 27 << QList<int>{26, 1} << QStringList{"FIN DE LA LISTA"};
    QTest::addRow("footer after two full pages")
        << "" << footer << "" << 54 << QList<int>{27, 26, 1} << QStringList{"FIN DE LA LISTA"};
    // A summary after a full page goes to a page of its own, with no rows on it.
    QTest::addRow("summary after a full page")
        << ""
        << ""
        << "<summary height=\"8\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">RESUMEN"
           "</text></summary>"
        << 27 << QList<int>{27, 0} << QStringList{"RESUMEN"};
    // A band with nothing to print never starts a page, whether it has no items or only a text
    // with no content.
    QTest::addRow("nothing to print after a full page")
        << ""
        << ""
        << "<band height=\"8\"/>" << 27 << QList<int>{27} << QStringList{};
    QTest::addRow("empty text after a full page")
        << ""
        << ""
        << "<band height=\"8\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\"/>"
           "</band>"
        << 27 << QList<int>{27} << QStringList{};
    // 15 mm under the title: room for the column header and the only row, not for the footer.
    QTest::addRow("only row with its header and footer")
        << title << header + "|" + footer << "" << 1 << QList<int>{0, 1}
        << QStringList{"COLUMNAS", "FIN DE LA LISTA"};
    // Header 5 + empty band 5 + footer 8 = 18 mm, more than the 15 mm left, so all three go to
    // page 2.
    QTest::addRow("no rows, with their header and footer")
        << title
        << header + "|" + footer +
               "<empty height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
               "(ninguno)</text></empty>"
        << "" << 0 << QList<int>{0, 0} << QStringList{"COLUMNAS", "(ninguno)", "FIN DE LA LISTA"};
}

void TestReportData::pageBegunOnlyWithSomethingToPrint() {
    QFETCH(QString, before);
    QFETCH(QString, inside);
    QFETCH(QString, after);
    QFETCH(int, rows);
    QFETCH(QList<int>, perPage);
    QFETCH(QStringList, lastPage);
    Fixture f;
    auto set = rowsOf(f.datos->IBTrans(), rows);
    // Text before the '|' goes in front of the row band as the detail's header. The rest, or the
    // whole text when there is no '|', goes after the band.
    const QString head = inside.contains('|') ? inside.section('|', 0, 0) : QString();
    const QString tail = inside.contains('|') ? inside.section('|', 1) : inside;
    const QString xml =
        "<report name=\"R\"><page size=\"A4\" margin-left=\"10\" margin-top=\"10\" "
        "margin-right=\"10\" margin-bottom=\"10\"/>"
        "<page-header height=\"7\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "CABECERA</text></page-header>" +
        before + "<detail connection=\"Filas\">" + head +
        "<band height=\"10\"><field name=\"LOCALIZACION\" x=\"0\" y=\"0\" width=\"80\" "
        "height=\"5\"/></band>" +
        tail + "</detail>" + after + "</report>";
    f.project.setProjectFile(writeFile(m_dir.path(), "paginas.rav", projectXml(xml)));
    f.project.open();
    QVERIFY(f.project.selectReport("R"));
    f.project.addConnection("Filas", *set);
    const auto doc = f.project.layOut();
    QCOMPARE(rowsPerPage(*doc), perPage);
    // Keeps the last page's texts other than the page header and the rows. The title is dropped
    // too unless it sits on the only page.
    QStringList last = doc->texts(doc->pageCount() - 1);
    last.removeAll("CABECERA");
    last = last.filter(QRegularExpression("^(?!CALLE NÚMERO )"));
    if (before == QString() || doc->pageCount() > 1)
        last.removeAll("TÍTULO");
    QCOMPARE(last, lastPage);
}

void TestReportData::countOfTheRows_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("inFooter");
    QTest::addColumn<QString>("inSummary");
    QTest::addRow("none") << 0 << "0 filas"
                          << "Total: 0 filas";
    QTest::addRow("one") << 1 << "1 fila"
                         << "Total: 1 fila";
    QTest::addRow("two") << 2 << "2 filas"
                         << "Total: 2 filas";
    // 1000 is written with a dot between thousands.
    QTest::addRow("thousands") << 1000 << "1.000 filas"
                               << "Total: 1.000 filas";
}

void TestReportData::countOfTheRows() {
    QFETCH(int, rows);
    QFETCH(QString, inFooter);
    QFETCH(QString, inSummary);
    Fixture f;
    auto set = rowsOf(f.datos->IBTrans(), rows);
    // The parameter is named SELECCION here but set as "Seleccion", and the summary counts "filas"
    // while the set is connected as "Filas". Both only match if names are compared regardless of
    // case.
    const QString xml =
        "<report name=\"R\"><page-header height=\"7\"><param name=\"SELECCION\" x=\"0\" "
        "y=\"0\" width=\"80\" height=\"5\"/></page-header>"
        "<detail connection=\"Filas\"><band height=\"5\"><field name=\"ID\" x=\"0\" y=\"0\" "
        "width=\"80\" height=\"5\"/></band><footer height=\"5\"><count x=\"0\" y=\"0\" "
        "width=\"80\" height=\"5\" format=\"%c filas\" format-one=\"%c fila\"/></footer>"
        "</detail><summary height=\"5\"><count connection=\"filas\" x=\"0\" y=\"0\" "
        "width=\"80\" height=\"5\" format=\"Total: %c filas\" format-one=\"Total: %c fila\"/>"
        "</summary></report>";
    f.project.setProjectFile(writeFile(m_dir.path(), "cuenta.rav", projectXml(xml)));
    f.project.open();
    QVERIFY(f.project.selectReport("R"));
    f.project.addConnection("Filas", *set);
    f.project.setParameter("Seleccion", "Las filas de prueba");
    const auto doc = f.project.layOut();
    const int last = doc->pageCount() - 1;
    // The footer and summary counts use format-one for exactly one row and format for any other
    // count, including 0.
    QVERIFY(doc->texts(last).contains(inFooter));
    QVERIFY2(doc->texts(last).contains(inSummary), qPrintable(doc->texts(last).join('|')));
    for (int p = 0; p < doc->pageCount(); ++p) {
        // Every page starts with the parameter's value, and only the last page has a count.
        QCOMPARE(doc->texts(p).first(), "Las filas de prueba"); // the header on every page
        if (p < last)
            QVERIFY(doc->texts(p).filter(QRegularExpression("fila(s)?$")).isEmpty());
    }
}

void TestReportData::listingSetupCancelled() {
    Fixture f;
    auto qinst = makeQinst(*f.datos);
    f.project.setProjectFile(report::projectPath(REPORTS_DIR, "Listado.rav"));
    f.project.open();
    QVERIFY(f.project.selectReport("Listado"));
    f.project.addConnection("RVqlinst", *qinst);
    f.output.setTitles(report::Titles::listing());
    ModalAnswers &answers = f.respuestas;
    // Cancelar in the setup dialog makes execute return false before any preview is shown.
    answers.push(ModalAnswers::press("Cancelar"));
    QVERIFY(!f.project.execute());
    QCOMPARE(answers.seen, QStringList({"report::SetupDialog|Opciones"}));
    // The set is opened only by a run that gets past the setup dialog.
    QVERIFY(!qinst->active()); // never opened
}

void TestReportData::valuesReadWhole_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("seed");
    // 0 for the listing lists every installation, with no filter.
    QTest::addColumn<int>("installation"); // the bulletin's, or the listing's only row
    // The seeds at full length may need an ellipsis; the office data must always print whole.
    QTest::addColumn<bool>("ellipsisAllowed");
    QTest::addRow("boletín, todo a lo largo máximo")
        << "Trelmavondis.rav" << fullLengthSeed() << 900 << true;
    QTest::addRow("listado, todo a lo largo máximo")
        << "Listado.rav" << fullLengthSeed() << 900 << true;
    QTest::addRow("boletín de oficina") << "Trelmavondis.rav" << officeSeed() << 4 << false;
    QTest::addRow("listado de la demo") << "Listado.rav" << officeSeed() << 0 << false;
}

// Every field of a project is read whole from the PDF: a wrapping field on as many lines as
// it takes, a one-line field in a smaller letter, and only a one-line field whose value does
// not fit even at the smallest letter ends in "…". No two words overlap, nothing runs into
// the page footer.
void TestReportData::valuesReadWhole() {
    QFETCH(QString, project);
    QFETCH(QStringList, seed);
    QFETCH(int, installation);
    QFETCH(bool, ellipsisAllowed);
    Fixture f(seed);
    const QString path = report::projectPath(REPORTS_DIR, project);
    const report::Project model = report::loadProject(path);
    const report::Report &r = model.reports.front();
    std::map<QString, db::RecordSet *> sets;
    std::unique_ptr<db::RecordSet> qinst;
    // The bulletin's four connections, or the listing's single one, mapped so each collected field
    // can find the record set it reads.
    if (project == "Trelmavondis.rav") {
        f.bulletin(installation);
        sets = {{"RVDinstalacion", &f.datos->DSinstalacion()},
                {"RVDarmarios", &f.datos->DSarmarios()},
                {"RVDderivaciones", &f.datos->DSderivaciones()},
                {"RVDinstalador", &f.datos->Qinstalador()}};
    } else {
        qinst = makeQinst(*f.datos, installation ? QStringLiteral("where ID=%1").arg(installation)
                                                 : QString());
        f.project.setProjectFile(path);
        f.project.open();
        QVERIFY(f.project.selectReport("Listado"));
        f.project.addConnection("RVqlinst", *qinst);
        sets = {{"RVqlinst", qinst.get()}};
    }
    const QString file =
        QDir(m_dir.path()).filePath(QStringLiteral("entero-%1.pdf").arg(QTest::currentDataTag()));
    f.toFile(file);
    // Renders the PDF, then lays out again to get a document whose boxes are compared with that
    // PDF.
    QVERIFY(f.project.execute());
    const auto doc = f.project.layOut();
    // The page footer's top, measured from the top of the page: height minus bottom margin minus
    // footer height.
    const float footerTop = r.page.height - r.page.bottom - r.pageFooter.height;
    const QStringList read = readBoxes(*doc, file, footerTop);
    // readBoxes has already recorded why it failed; the checks below would add nothing.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!read.isEmpty());

    // What each field shows, row by row, as its record set shows it.
    std::vector<FieldRef> fields;
    collectFields(r.pageHeader, QString(), fields);
    collectFields(r.pageFooter, QString(), fields);
    collectFields(r.body, QString(), fields);
    struct Expected {
        QString text, field;
        bool mayEnd;
    };
    std::vector<Expected> expected;
    // Every row of the field's set counts, so the fetchAll matters. Empty values print nothing and
    // are skipped.
    for (const FieldRef &fr : fields) {
        db::RecordSet &set = *sets.at(fr.connection);
        if (!set.active())
            set.open();
        set.fetchAll();
        const db::Field &field = set[fr.name];
        // The listing's rows all; the bulletin's one installation and each row under it.
        for (int row = 0; row < set.recordCount(); ++row) {
            const QString value = field.textOf(set.valueAt(row, field), true);
            if (value.isEmpty())
                continue;
            const QString text = value + fr.suffix;
            report::FontSpec smallest = fr.font;
            // The font drops to kShrinkFloor, or stays smaller if it already is. A shrinking field
            // may end in an ellipsis only when even that size can't fit the text in its width.
            smallest.size = std::min(smallest.size, report::kShrinkFloor);
            const bool mayEnd = fr.fit == report::Fit::Shrink &&
                                report::metrics::textWidth(smallest, text) > fr.width;
            expected.push_back({withoutBlanks(text), fr.connection + "." + fr.name, mayEnd});
        }
    }
    // At least 5 fields for the listing and 70 for the bulletin, so a layout that printed nearly
    // nothing can't pass.
    QVERIFY(expected.size() >= (project == "Listado.rav" ? 5u : 70u));
    // Values that must be whole take their reads first: several fields may show the same.
    std::stable_partition(expected.begin(), expected.end(),
                          [](const Expected &e) { return !e.mayEnd; });
    // Each read box can satisfy one expected value only. A value that finds no exact, unused box
    // goes to cut.
    std::vector<bool> used(size_t(read.size()), false);
    std::vector<const Expected *> cut;
    for (const Expected &e : expected) {
        // The index is taken from the element's address within the list's contiguous storage.
        const auto it = std::find_if(read.begin(), read.end(), [&](const QString &r) {
            return !used[size_t(&r - read.data())] && r == e.text;
        });
        if (it == read.end())
            cut.push_back(&e);
        else
            used[size_t(it - read.begin())] = true;
    }
    int ended = 0;
    for (const Expected *e : cut) {
        QVERIFY2(
            e->mayEnd,
            qPrintable(
                QStringLiteral("%1 \"%2\" is not read whole").arg(e->field, e->text.left(40))));
        // A cut value must match an unused box of more than one character that ends in "…" and
        // whose text before the ellipsis starts the value. For example, "WWWÑWW" matches "WWW…".
        const auto it = std::find_if(read.begin(), read.end(), [&](const QString &r) {
            return !used[size_t(&r - read.data())] && r.size() > 1 && r.endsWith(u'…') &&
                   e->text.startsWith(r.chopped(1));
        });
        QVERIFY2(it != read.end(), qPrintable(e->field + " is missing"));
        used[size_t(it - read.begin())] = true;
        ++ended;
    }
    // For the office data no value may be cut, and no ellipsis may appear anywhere in the PDF
    // text.
    QVERIFY(ellipsisAllowed || ended == 0);
    if (!ellipsisAllowed)
        QVERIFY(!pdfText(file).contains(u'…'));
    if (project == "Listado.rav" && installation == 0)
        QVERIFY(pdfText(file).contains("(28290)"));
}

void TestReportData::unitsOnlyWithValues_data() {
    QTest::addColumn<QStringList>("seed");
    QTest::addColumn<int>("installation");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("none");
    // Installation 950 has no values in its measured fields and no cabinets or branches.
    QTest::addRow("sin valores ni filas")
        << QStringList{instalacion(950, "2500950000")} << 950 << QStringList() << true;
    QTest::addRow("con valores y filas")
        << QStringList() << 1 << QStringList{"98,50", "kW", "12,50", "m", "A", "mm²"} << false;
}

// A unit prints beside its value and never alone; an empty table says "(ninguno)" once,
// under its column header.
void TestReportData::unitsOnlyWithValues() {
    QFETCH(QStringList, seed);
    QFETCH(int, installation);
    QFETCH(QStringList, words);
    QFETCH(bool, none);
    Fixture f(seed);
    f.bulletin(installation);
    const QString file =
        QDir(m_dir.path()).filePath(QStringLiteral("unidades-%1.pdf").arg(installation));
    f.toFile(file);
    QVERIFY(f.project.execute());
    // Only the first page's words are examined.
    const auto pages = pdfWords(file);
    QVERIFY(!pages.empty());
    QStringList all;
    for (const PdfWord &w : pages.front())
        all << w.text;
    // Each unit is printed exactly when this row's words expect it, so a unit never appears next
    // to an empty value.
    for (const char *unit : {"kW", "m", "A", "mm²"})
        QCOMPARE(all.contains(QString::fromUtf8(unit)), words.contains(QString::fromUtf8(unit)));
    for (const QString &w : words)
        QVERIFY2(all.contains(w), qPrintable(w));
    auto yOf = [&](const QString &text, int from = 0) {
        for (qsizetype i = from; i < all.size(); ++i)
            if (all[i] == text)
                return pages.front()[size_t(i)].box.top();
        return -1.0;
    };
    // One "(ninguno)" for the empty cabinet table and one for the empty branch table.
    QCOMPARE(all.count("(ninguno)"), none ? 2 : 0);
    if (none) {
        // Each right under its table's column header and above what follows the table.
        const qsizetype first = all.indexOf("(ninguno)");
        const double cabinets = yOf("(ninguno)");
        const double branches = yOf("(ninguno)", int(first) + 1);
        QVERIFY(yOf("celdas") < cabinets);
        QVERIFY(cabinets < yOf("DERIVACIONES"));
        QVERIFY(yOf("Escal.") < branches);
        QVERIFY(branches < yOf("Secciones"));
        // 6 mm in points is 6 × 72 / 25.4 ≈ 17.0, so the branches' "(ninguno)" must sit right
        // under its column header.
        QVERIFY(branches - yOf("Escal.") < 6 * 72 / 25.4);
    }
}

// Creates the application and runs every private slot of TestReportData in order, data functions
// included.
QTEST_MAIN(TestReportData)
#include "tst_reportdata.moc"
