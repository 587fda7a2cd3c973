/*
 * Ties record sets to the links that show them. A DataLink joins one DataSource's m_links, and a
 * DataSource joins one RecordSet's m_sources. Each side removes itself when it switches or is
 * destroyed, so no list keeps a dangling pointer. notify() passes an event to every link still
 * registered.
 */
#include "db/DataSource.h"

#include "db/RecordSet.h"

namespace db {

DataLink::~DataLink() {
    setDataSource(nullptr);
}

// Setting the same source again does nothing; otherwise the link leaves the old list before
// joining the new one.
void DataLink::setDataSource(DataSource *source) {
    if (m_source == source)
        return;
    if (m_source)
        m_source->m_links.removeOne(this);
    m_source = source;
    if (m_source)
        m_source->m_links.append(this);
}

RecordSet *DataLink::dataSet() const {
    return m_source ? m_source->dataSet() : nullptr;
}

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(RecordSet *dataSet, QObject *parent) : QObject(parent) {
    setDataSet(dataSet);
}

// Links that outlive the source are told to forget it, so their dataSet() answers null and their
// destructor skips removal.
DataSource::~DataSource() {
    setDataSet(nullptr);
    for (DataLink *l : std::as_const(m_links))
        l->m_source = nullptr;
}

// Every real change, including to null, sends ActiveChanged to the links.
void DataSource::setDataSet(RecordSet *dataSet) {
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->m_sources.removeOne(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.append(this);
    notify(DataEvent::ActiveChanged);
}

// Iterates a copy, so a link removed while events are sent is skipped, and one added meanwhile
// misses this event.
void DataSource::notify(DataEvent event, Field *field) {
    // A link may detach itself while it is told.
    const QList<DataLink *> links = m_links;
    for (DataLink *l : links)
        if (m_links.contains(l))
            l->dataEvent(event, field);
}

} // namespace db
