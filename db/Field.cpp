/*
 * Turns values into and out of the types a field declares, for the record set that owns it. Reads
 * and writes never touch a row here: value and setValue go through the owner, and oldValue reads
 * the owner's stored row. convert is the one gate for incoming values; it raises an InvalidValue
 * refusal naming the field. textOf gives two texts: the display text, shaped by displayFormat, and
 * the edit text, which the parsers here can read back.
 */
#include "db/Field.h"

#include "db/RecordSet.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace db {
namespace {

// Month goes first: turning "nn" into "mm" before it would make the minutes read as months.
// "dd/mm/yyyy hh:nn" gives "dd/MM/yyyy hh:mm".
QString qtDateFormat(const QString &format) {
    QString f = format;
    // Day and year letters mean the same; months are "mm" in our formats.
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1String("nn"), QLatin1String("mm"));
    return f;
}

// Three readings, each tried when the one before fails: the locale as it is, grouping included;
// then with both '.' and ',' taken as the locale's decimal point and grouping refused, so either
// mark the user types counts as a decimal point; last the C locale on the text as typed.
bool parseDouble(const QString &text, double &out) {
    const QLocale locale = QLocale::system();
    bool ok = false;
    out = locale.toDouble(text, &ok);
    if (ok)
        return true;
    // The locale's decimal separator in place of either mark, without grouping.
    QString t = text.trimmed();
    const QString sep = locale.decimalPoint();
    t.replace(u'.', sep).replace(u',', sep);
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    out = plain.toDouble(t, &ok);
    if (ok)
        return true;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// A whole number as typed: an optional sign, digits, and the locale's thousands separator
// only between groups of three digits. A decimal mark, a misplaced separator or a number
// beyond a 32-bit column (every whole-number column of the schema) is refused.
bool parseWhole(const QString &text, qlonglong &out) {
    const QLocale locale = QLocale::system();
    QString t = text.trimmed();
    bool negative = false;
    // The sign is cut by the length of the mark that matched, the plain '-' or the locale's own
    // sign.
    if (t.startsWith(u'-') || t.startsWith(locale.negativeSign())) {
        negative = true;
        t = t.mid(t.startsWith(u'-') ? 1 : locale.negativeSign().size());
    } else if (t.startsWith(u'+')) {
        t = t.mid(1);
    }
    const QString group = locale.groupSeparator();
    // A locale with no group separator leaves the text as one part, which the size rule below lets
    // be any length.
    const QStringList parts = group.isEmpty() ? QStringList{t} : t.split(group);
    QString digits;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        // With separators, the first group has one to three digits and each later one exactly
        // three. In Spanish "1.234" gives "1" and "234", so "1234"; "12.34" fails on "34".
        const bool sized =
            parts.size() == 1 || (i == 0 ? p.size() >= 1 && p.size() <= 3 : p.size() == 3);
        if (!sized)
            return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9')
                return false;
        digits += p;
    }
    // Ten digits at most keeps toLongLong from overflowing. Empty text and a lone sign end here.
    if (digits.isEmpty() || digits.size() > 10)
        return false;
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok);
    if (!ok)
        return false;
    out = negative ? -v : v;
    // A ten-digit value can still pass the 32-bit range: "2147483648" is refused, "-2147483648"
    // taken.
    return out >= INT_MIN && out <= INT_MAX;
}

} // namespace

QString formatNumber(double value, const QString &pattern, const QLocale &locale) {
    const qsizetype dot = pattern.indexOf(u'.');
    const QString whole = dot < 0 ? pattern : pattern.left(dot);
    const QString fraction = dot < 0 ? QString() : pattern.mid(dot + 1);
    // "0" places after the point are always kept; "#" places add to the rounding only. "#,##0.00"
    // with 1234.5 gives required 2, decimals 2, minDigits 1, grouping on, and the digits
    // "1234.50".
    const int required = int(fraction.count(u'0'));
    const int decimals = required + int(fraction.count(u'#'));
    const int minDigits = int(whole.count(u'0'));
    const bool grouping = whole.contains(u',');

    // Digits in the C locale, then shaped here: Qt's own grouping leaves some locales'
    // four-digit numbers ungrouped.
    const QString digits = QString::number(std::abs(value), 'f', decimals);
    const qsizetype point = digits.indexOf(u'.');
    QString integer = point < 0 ? digits : digits.left(point);
    QString decimalsText = point < 0 ? QString() : digits.mid(point + 1);
    // Trailing zeros past the required places go: "0.0#" with 2.5 gives "2.50" first, then "2.5".
    while (decimalsText.size() > required && decimalsText.endsWith(u'0'))
        decimalsText.chop(1);
    // A pattern with no "0" in its integer part shows no lone zero, so "#.##" with 0.5 reads ",5"
    // in Spanish.
    if (integer == QLatin1String("0") && minDigits == 0)
        integer.clear();
    while (integer.size() < minDigits)
        integer.prepend(u'0');
    if (grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, locale.groupSeparator());

    QString text = integer;
    if (!decimalsText.isEmpty())
        text += locale.decimalPoint() + decimalsText;
    // Both parts empty, as "#" gives for zero, shows "0".
    if (text.isEmpty())
        text = QStringLiteral("0");
    // The sign is judged on the rounded text, so that -0.001 by "0.00" shows "0,00" with no minus.
    const bool zero =
        std::none_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (value < 0 && !zero)
        text.prepend(locale.negativeSign());
    return text;
}

QString invalidValueMessage(const QString &fieldName) {
    return QStringLiteral("Valor inválido para el campo '%1'").arg(fieldName);
}

Field::Field(RecordSet &owner, QString name, FieldType type, int size, bool required,
             FieldKind kind)
    : m_owner(owner), m_name(std::move(name)), m_type(type), m_size(size), m_required(required),
      m_kind(kind) {
    // The controls read this alignment, so numbers stand to the right unless it is changed.
    if (type == FieldType::Integer || type == FieldType::Float)
        alignment = Qt::AlignRight;
}

QVariant Field::value() const {
    return m_owner.currentValue(*this);
}

QVariant Field::oldValue() const {
    // Only a data field has a value as read, and an insert has no read row yet. An empty set,
    // whose recNo is below zero, also answers null.
    if (m_kind != FieldKind::Data || m_owner.state() == State::Insert)
        return QVariant();
    const int cur = m_owner.recNo();
    if (cur < 0 || cur >= int(m_owner.m_rows.size()))
        return QVariant();
    return m_owner.rowValue(m_owner.m_rows[size_t(cur)], *this);
}

QString Field::asString() const {
    return textOf(value(), false);
}
int Field::asInteger() const {
    return value().toInt();
}
double Field::asFloat() const {
    return value().toDouble();
}
QDateTime Field::asDateTime() const {
    return value().toDateTime();
}
QByteArray Field::asBytes() const {
    const QVariant v = value();
    // A BlobId means the contents are still in the database and are read now; a byte array set by
    // the program comes back as it was.
    if (v.metaType() == QMetaType::fromType<BlobId>())
        return blob::read(m_owner.transaction(), v.value<BlobId>());
    if (m_type == FieldType::Blob)
        return v.toByteArray();
    return asString().toUtf8();
}

QVariant Field::convert(const QVariant &v) const {
    // Null passes for every type, and storing it clears the field.
    if (v.isNull())
        return QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    switch (m_type) {
    case FieldType::Integer: {
        bool ok = false;
        qlonglong i = 0;
        if (isText) {
            ok = parseWhole(v.toString(), i);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // A double is taken only when it is whole: 3.0 gives 3, while 3.5 is refused.
            ok = d == double(qlonglong(d));
            i = qlonglong(d);
        } else {
            i = v.toLongLong(&ok);
        }
        // This check also refuses whole values beyond 32 bits that came from toLongLong.
        if (!ok || i < INT_MIN || i > INT_MAX)
            throw Refusal(invalidValueMessage(m_name), Refusal::Kind::InvalidValue);
        return QVariant(int(i));
    }
    case FieldType::Float: {
        double d = 0;
        bool ok = false;
        if (isText)
            ok = parseDouble(v.toString(), d);
        else
            d = v.toDouble(&ok);
        if (!ok)
            throw Refusal(invalidValueMessage(m_name), Refusal::Kind::InvalidValue);
        return d;
    }
    case FieldType::Blob:
        // Contents given by the program, or a BLOB already in the database.
        if (v.typeId() == QMetaType::QByteArray || v.metaType() == QMetaType::fromType<BlobId>())
            return v;
        throw Refusal(invalidValueMessage(m_name), Refusal::Kind::InvalidValue);
    case FieldType::String:
    case FieldType::FixedChar:
        // A double stored as text takes the locale's form with 15 significant digits.
        if (v.typeId() == QMetaType::Double)
            return QLocale::system().toString(v.toDouble(), 'g', 15);
        return v.toString();
    case FieldType::DateTime: {
        // The wall-clock value, in no time zone (see storedDateTime).
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            // A UTC value is taken to be in stored form already and passes unchanged; other values
            // lose their zone through storedDateTime, and a missing time becomes midnight.
            if (dt.timeSpec() == Qt::UTC)
                return v;
            if (dt.date().isValid())
                return storedDateTime(dt.date(), dt.time().isValid() ? dt.time() : QTime(0, 0));
        }
        if (v.typeId() == QMetaType::QDate && v.toDate().isValid())
            return storedDateTime(v.toDate(), QTime(0, 0));
        if (isText) {
            // Day and time read apart: a time the local clock skips is still a time of day.
            const QString t = v.toString().trimmed();
            struct Format {
                const char *date;
                const char *time;
                QChar separator;
            };
            // Formats are tried in order and the first whose day and time both read wins. A
            // one-digit day or month fails "dd/MM/yyyy" and reads by "d/M/yyyy".
            for (const Format &f : {Format{"dd/MM/yyyy", "HH:mm:ss", u' '},
                                    Format{"dd/MM/yyyy", "HH:mm", u' '},
                                    Format{"dd/MM/yyyy", nullptr, {}},
                                    Format{"d/M/yyyy", nullptr, {}},
                                    Format{"yyyy-MM-dd", "HH:mm:ss", u'T'},
                                    Format{"yyyy-MM-dd", nullptr, {}}}) {
                // A text with more parts than the format has, such as two spaces, skips that
                // format.
                const QStringList parts = f.time ? t.split(f.separator) : QStringList{t};
                if (parts.size() != (f.time ? 2 : 1))
                    continue;
                const QDate date = QDate::fromString(parts[0], QLatin1String(f.date));
                const QTime time =
                    f.time ? QTime::fromString(parts[1], QLatin1String(f.time)) : QTime(0, 0);
                if (date.isValid() && time.isValid())
                    return storedDateTime(date, time);
            }
        }
        throw Refusal(invalidValueMessage(m_name), Refusal::Kind::InvalidValue);
    }
    }
    return v;
}

QString Field::textOf(const QVariant &v, bool display) const {
    if (v.isNull())
        return QString();
    switch (m_type) {
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::Float:
        if (display && !displayFormat.isEmpty())
            return formatNumber(v.toDouble(), displayFormat, QLocale::system());
        {
            QLocale locale = QLocale::system();
            // Edit text has no group separators, so parseDouble reads it back as the same number.
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            return locale.toString(v.toDouble(), 'g', 15);
        }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (display && !displayFormat.isEmpty())
            return dt.toString(qtDateFormat(displayFormat));
        // A value at midnight is edited as a date alone, the form the date-only formats of convert
        // read back.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Blob:
        return QString(); // binary contents have no text to show
    default:
        return v.toString();
    }
}

QString Field::displayText() const {
    return textOf(value(), true);
}
QString Field::editText() const {
    return textOf(value(), false);
}

void Field::setValue(const QVariant &v) {
    m_owner.storeValue(*this, v);
}

void Field::setAsString(const QString &text) {
    // Clearing a control stores null rather than an empty string.
    setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

void Field::setText(const QString &text) {
    // The hook replaces the conversion whole: it must set the value itself, or nothing is stored.
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

} // namespace db
