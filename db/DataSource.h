#pragma once

#include <QList>
#include <QObject>

namespace db {

class Field;
class RecordSet;
class DataSource;

// What a record set tells its data sources, and through them every control bound to it and
// every record set linked to it: one event for each happening, told once the happening is
// over (UpdateData and FocusField, requests to controls, before it). A linked record set
// follows its master on ActiveChanged (opened), DataSetChanged and StateChanged.
enum class DataEvent {
    ActiveChanged,  // opened, closed, or opened again (its rows read anew)
    DataSetChanged, // moved, refreshed, a row added or dropped, an edit or insert over (posted
                    // or cancelled): show everything again, the state included
    StateChanged,   // an edit began, on the record as shown
    FieldChanged,   // one field's value (field given)
    RecordChanged,  // the current record read again as another desk left it: show its values
    UpdateData,     // before a post: write pending text into the fields
    FocusField,     // put the focus on the control of the field given
};

// Something that listens to a data source: a control, or a record set linked to a master.
class DataLink {
public:
    virtual ~DataLink();
    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    RecordSet *dataSet() const;

    virtual void dataEvent(DataEvent event, Field *field) = 0;

private:
    friend class DataSource;
    DataSource *m_source = nullptr;
};

// Sits between one record set and its controls (Sinstalacion, Sarmarios, ...).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(RecordSet *dataSet, QObject *parent = nullptr);
    ~DataSource() override;

    RecordSet *dataSet() const { return m_dataSet; }
    void setDataSet(RecordSet *dataSet);

    // Called by the record set.
    void notify(DataEvent event, Field *field = nullptr);

private:
    friend class DataLink;
    friend class RecordSet;
    RecordSet *m_dataSet = nullptr;
    QList<DataLink *> m_links;
};

} // namespace db
