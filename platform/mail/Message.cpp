/*
 * Builds a MIME message with GMime from a Message's fields and writes it to a file or into memory.
 * The setters only store text, and addAttachment checks a file and notes its path, size and
 * content type; nothing is encoded until writeTo or toBytes makes a Built. Built checks the names,
 * addresses and subject, then turns every field into GMime objects. Built::write streams the
 * result out with CRLF line ends, and each attached file is read through its own stream only at
 * that moment. minimumSize estimates the encoded size from the noted sizes alone, without building
 * anything.
 */
#include "platform/mail/Message.h"

#include "db/Win1252.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MailInput.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <gmime/gmime.h>

#include <fcntl.h>

#include <memory>
#include <vector>

namespace mail {

namespace {

// Deleter that lets std::unique_ptr own a GObject reference: the pointer is released with
// g_object_unref, not delete.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// Every GMime object made here is held in a GPtr, so a throw part way through building releases
// what was already made.
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct FormatOptionsFree {
    void operator()(GMimeFormatOptions *options) const { g_mime_format_options_free(options); }
};

struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};

// g_mime_init runs once per process, on the first call from either setFrom or Built; a
// function-local static's initializer runs once even when several threads reach it together.
void initGMime() {
    static const bool done = [] {
        g_mime_init();
        return true;
    }();
    (void)done;
}

// Converts a display name to UTF-8, but keeps an empty name as a null QByteArray instead of
// converting it.
QByteArray utf8OrNull(const QString &text) {
    return text.isEmpty() ? QByteArray() : text.toUtf8();
}

// The text with LF line ends: GMime writes them as CRLF when the message is written out.
QString withLf(QString text) {
    // CRLF is replaced before a lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The body's bytes and the charset they are in.
std::pair<QByteArray, const char *> bodyBytes(const QString &text) {
    const QString body = withLf(text);
    // windows-1252 is used whenever every character fits that code page; a single character
    // outside it, such as an emoji, switches the whole body to UTF-8.
    if (db::win1252::canEncode(body))
        return {db::win1252::encode(body), "windows-1252"};
    return {body.toUtf8(), "utf-8"};
}

// Takes over the caller's reference to the stream: the wrapper keeps its own, and GPtr drops the
// caller's once the wrapper is made, so the caller must not unref the stream.
GPtr<GMimeDataWrapper> wrap(GMimeStream *stream) {
    GPtr<GMimeStream> owned(stream);
    return GPtr<GMimeDataWrapper>(
        g_mime_data_wrapper_new_with_stream(owned.get(), GMIME_CONTENT_ENCODING_DEFAULT));
}

// A file name as GLib's file functions take it.
QByteArray glibPath(const QString &path) {
#ifdef Q_OS_WIN
    // On Windows GLib takes file names in UTF-8; elsewhere Qt's local 8-bit file name encoding is
    // used.
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// Adds O_BINARY where the C library defines it, so no line-end translation alters the file's
// bytes; elsewhere the flags pass through unchanged.
int binary(int flags) {
#ifdef O_BINARY
    flags |= O_BINARY;
#endif
    return flags;
}

// Base64 with GMime's lines of 76 characters, each with its CRLF; a lower bound should the
// lines be shorter.
qint64 base64Size(qint64 bytes) {
    // Rounds up to whole 3-byte groups of 4 characters, and counts a CRLF only for each full
    // 76-character line. For example, 100 bytes give 4*(102/3) = 136 characters, one full line, so
    // 136 + 2 = 138.
    const qint64 characters = 4 * ((bytes + 2) / 3);
    return characters + 2 * (characters / 76);
}

MailError unreadable(const QString &path) {
    return MailError(MailError::Kind::Attachment,
                     QStringLiteral("No se puede leer el archivo adjunto: ") + path);
}

} // namespace

void Message::setFrom(const QString &name, const QString &address) {
    m_fromName = name;
    m_fromAddress = address;
    // Made here rather than when the message is written out, so that the sender can keep it.
    initGMime();
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QByteArray domain =
        at >= 0 && at + 1 < address.size() ? address.mid(at + 1).toUtf8() : "localhost";
    char *id = g_mime_utils_generate_message_id(domain.constData());
    // The generated id has no angle brackets; they are added here and stripped again in Built
    // before GMime writes the header.
    m_messageId = '<' + QByteArray(id) + '>';
    g_free(id);
}

void Message::setTo(const QString &name, const QString &address) {
    m_toName = name;
    m_toAddress = address;
}

void Message::setSubject(const QString &subject) {
    m_subject = subject;
}

void Message::setBody(const QString &text) {
    m_body = text;
}

// Takes whichever of "/" and "\" comes last. "C:\a/b.pdf" gives "b.pdf"; with neither separator
// lastIndexOf gives -1, and mid(0) keeps the whole path.
QString Message::fileNameOf(const QString &path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

void Message::addAttachment(const QString &path) {
    addAttachment(path, fileNameOf(path));
}

// The file is opened only to prove it can be read, and it closes when `file` leaves scope. The
// size noted here is what minimumSize, attachmentsSize and the size error messages use, even if
// the file changes before it is written out.
void Message::addAttachment(const QString &path, const QString &fileName) {
    const QFileInfo info(path);
    QFile file(path);
    if (path.isEmpty() || !info.isFile() || !file.open(QIODevice::ReadOnly))
        throw unreadable(path);
    File attachment;
    attachment.path = path;
    attachment.name = fileName;
    attachment.size = file.size();

    QMimeDatabase mimes;
    QString type = mimes.mimeTypeForFile(info).name();
    // An empty type name, or one without a "/", falls back to application/octet-stream, so the
    // split below always finds a slash.
    if (type.isEmpty() || !type.contains(QLatin1Char('/')))
        type = QStringLiteral("application/octet-stream");
    const qsizetype slash = type.indexOf(QLatin1Char('/'));
    attachment.type = type.left(slash).toLatin1();
    attachment.subtype = type.mid(slash + 1).toLatin1();
    m_attachments.append(std::move(attachment));
}

qint64 Message::attachmentsSize() const {
    qint64 total = 0;
    for (const File &file : m_attachments)
        total += file.size;
    return total;
}

// Adds the raw body bytes, not their quoted-printable form, to the base64 size of each file.
// Headers, boundaries and part headers are left out, so the message written out takes more than
// this.
qint64 Message::minimumSize() const {
    qint64 total = bodyBytes(m_body).first.size();
    for (const File &file : m_attachments)
        total += base64Size(file.size);
    return total;
}

namespace {

// The message as GMime objects. Each attachment's part reads its file through a stream of
// its own when the message is written out.
class Built {
public:
    // Every check runs before any GMime object is made, so a refused field throws before anything
    // is built; each check is given the Spanish name of its field for the message.
    explicit Built(const Message &m) {
        checkName(m.fromName(), QStringLiteral("remitente"));
        checkAddress(m.fromAddress(), QStringLiteral("remitente"));
        checkName(m.toName(), QStringLiteral("destinatario"));
        checkAddress(m.toAddress(), QStringLiteral("destinatario"));
        checkSubject(m.subject());
        initGMime();

        message.reset(g_mime_message_new(TRUE));
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM,
                                   utf8OrNull(m.fromName()).constData(), m.fromAddress().toUtf8());
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO,
                                   utf8OrNull(m.toName()).constData(), m.toAddress().toUtf8());
        g_mime_message_set_subject(message.get(), m.subject().toUtf8(), nullptr);
        // Date is the local time of building, so two writes of the same Message carry different
        // Date headers but the same Message-ID.
        GDateTime *now = g_date_time_new_now_local();
        g_mime_message_set_date(message.get(), now);
        g_date_time_unref(now);
        // The id without its angle brackets: GMime writes them.
        const QByteArray &id = m.messageId();
        // For an id "<x@d>" this passes "x@d".
        g_mime_message_set_message_id(message.get(), id.mid(1, id.size() - 2).constData());

        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));

        // The memory stream copies the bytes: they need not outlive this.
        const auto [body, charset] = bodyBytes(m.body());
        // The charset is whichever one bodyBytes chose; quoted-printable keeps the part 7-bit for
        // either charset.
        GPtr<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(text.get()), "charset", charset);
        g_mime_part_set_content(
            GMIME_PART(text.get()),
            wrap(g_mime_stream_mem_new_with_buffer(body.constData(), size_t(body.size()))).get());
        g_mime_part_set_content_encoding(GMIME_PART(text.get()),
                                         GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));

        // Each file is opened now but read only when write runs; a file removed since
        // addAttachment throws the same Attachment error here.
        for (const Message::File &file : m.attachments()) {
            GMimeStream *stream = g_mime_stream_fs_open(glibPath(file.path).constData(),
                                                        binary(O_RDONLY), 0, nullptr);
            if (!stream)
                throw unreadable(file.path);
            GPtr<GMimePart> part(
                g_mime_part_new_with_type(file.type.constData(), file.subtype.constData()));
            g_mime_part_set_content(part.get(), wrap(stream).get());
            g_mime_part_set_filename(part.get(), file.name.toUtf8());
            g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
        // Every part's encoding is set, so this reads no file.
        g_mime_object_encode(GMIME_OBJECT(message.get()), GMIME_ENCODING_CONSTRAINT_7BIT);
    }

    // The bytes written, or -1.
    qint64 write(GMimeStream *out) const {
        // DOS newline format makes every line end in CRLF, as SMTP requires, although the body was
        // given LF ends.
        std::unique_ptr<GMimeFormatOptions, FormatOptionsFree> options(g_mime_format_options_new());
        g_mime_format_options_set_newline_format(options.get(), GMIME_NEWLINE_FORMAT_DOS);
        const gint64 written =
            g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options.get(), out);
        // A failed write or a failed flush both give -1, which writeTo and toBytes turn into
        // notComposed().
        if (written < 0 || g_mime_stream_flush(out) < 0)
            return -1;
        return written;
    }

    GPtr<GMimeMessage> message;
};

// Any failure to compose is of kind Attachment; the reason, when there is one, follows after ": ".
MailError notComposed(const QString &why = {}) {
    return MailError(MailError::Kind::Attachment,
                     QStringLiteral("No se ha podido componer el mensaje de correo") +
                         (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
}

} // namespace

// The message is built, and its fields checked, before the output file is opened, so a refused
// field leaves no file behind. The file is created with mode 0600.
qint64 Message::writeTo(const QString &path) const {
    const Built built(*this);
    GError *error = nullptr;
    GPtr<GMimeStream> file(g_mime_stream_fs_open(
        glibPath(path).constData(), binary(O_WRONLY | O_CREAT | O_TRUNC), 0600, &error));
    if (!file) {
        // The GError is freed when `owned` leaves scope; if GMime set none, the path itself is
        // given as the reason.
        const std::unique_ptr<GError, ErrorFree> owned(error);
        throw notComposed(owned ? QString::fromUtf8(owned->message) : path);
    }
    {
        // The buffer stream gathers writes into blocks. Its scope ends, releasing it, before the
        // file stream is released below.
        GPtr<GMimeStream> out(
            g_mime_stream_buffer_new(file.get(), GMIME_STREAM_BUFFER_BLOCK_WRITE));
        if (built.write(out.get()) < 0)
            throw notComposed();
    }
    file.reset(); // closes it
    // What the buffer stream reports as written is not the file's size.
    return QFileInfo(path).size();
}

// Works as writeTo does but writes into a growing memory stream; the bytes are copied into the
// QByteArray before the stream is freed.
QByteArray Message::toBytes() const {
    const Built built(*this);
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    if (built.write(out.get()) < 0)
        throw notComposed();
    const GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

} // namespace mail
