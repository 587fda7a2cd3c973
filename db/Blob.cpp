#include "db/Blob.h"

#include "db/Connection.h"
#include "db/FbApi.h"

#include <atomic>
#include <cstring>

using namespace Firebird;

namespace db::blob {
namespace {

std::atomic<quint64> g_opened{0};

ISC_QUAD toQuad(const BlobId &id) {
    ISC_QUAD q;
    q.gds_quad_high = id.high;
    q.gds_quad_low = id.low;
    return q;
}

// One open BLOB handle. Closed by close(); one still open when it goes (an error midway) is
// cancelled: a BLOB being written leaves nothing behind, one being read is let go.
class Handle {
public:
    explicit Handle(IBlob *blob) : m_blob(blob) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() {
        if (!m_blob)
            return;
        fb::Ref<IStatus> status(fb::master()->getStatus());
        CheckStatusWrapper wrapper(status.get());
        m_blob->cancel(&wrapper);
        if (wrapper.getState() & IStatus::STATE_ERRORS)
            m_blob->release();
    }
    IBlob *operator->() const { return m_blob; }
    // A successful close lets the interface go with it.
    void close(ThrowStatusWrapper *st) {
        m_blob->close(st);
        m_blob = nullptr;
    }

private:
    IBlob *m_blob;
};

} // namespace

QByteArray read(Transaction &transaction, const BlobId &id) {
    Database &database = transaction.database();
    return database.guard([&] {
        return fb::call([&](ThrowStatusWrapper *st) {
            ISC_QUAD quad = toQuad(id);
            Handle h(database.handle()->openBlob(st, transaction.handle(), &quad, 0, nullptr));
            ++g_opened;
            QByteArray out;
            char buffer[65535];
            for (;;) {
                unsigned got = 0;
                const int r = h->getSegment(st, sizeof buffer, buffer, &got);
                if (r == IStatus::RESULT_NO_DATA)
                    break;
                out.append(buffer, qsizetype(got)); // a whole segment or a part of one
            }
            h.close(st);
            return out;
        });
    });
}

BlobId write(Transaction &transaction, const QByteArray &bytes) {
    Database &database = transaction.database();
    return database.guard([&] {
        return fb::call([&](ThrowStatusWrapper *st) {
            ISC_QUAD quad{};
            Handle h(database.handle()->createBlob(st, transaction.handle(), &quad, 0, nullptr));
            for (qsizetype at = 0; at < bytes.size(); at += kSegmentBytes) {
                const auto n = unsigned(qMin<qsizetype>(kSegmentBytes, bytes.size() - at));
                h->putSegment(st, n, bytes.constData() + at);
            }
            h.close(st);
            return BlobId{quad.gds_quad_high, quad.gds_quad_low};
        });
    });
}

quint64 opened() {
    return g_opened.load();
}

} // namespace db::blob
