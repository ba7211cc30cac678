#include "platform/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QtEndian>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace pierlane::PropertyList {

namespace {

struct NodeFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeFree>;

// Property-list dates count seconds from 2001-01-01T00:00:00Z.
constexpr qint64 referenceDateMs = 978307200000;

void fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
}

// A reason to refuse the bytes before or while decoding them.
struct PlistRefusal {
    ParseFailure failure;
    QString reason;
};

const QString& notAPropertyListReason()
{
    static const QString reason = QStringLiteral("The data isn’t a property list");
    return reason;
}

PlistRefusal plistMalformed() { return {ParseFailure::notAPropertyList, notAPropertyListReason()}; }

PlistRefusal plistUnsupported()
{
    return {ParseFailure::unsupportedValue,
            QStringLiteral("The property list holds a value of a kind that is not supported")};
}

PlistRefusal plistTooDeep()
{
    return {ParseFailure::damaged,
            QStringLiteral("The property list is damaged: it nests more than %1 containers deep").arg(maximumNesting)};
}

PlistRefusal plistTooLarge()
{
    return {ParseFailure::damaged,
            QStringLiteral("The property list is damaged: it holds more than %1 values").arg(maximumValues)};
}

PlistRefusal plistNulText()
{
    return {ParseFailure::damaged, QStringLiteral("The property list is damaged: a key or text holds U+0000")};
}

// libplist trusts what it reads: a key or text holding U+0000 trips the
// assertions of its accessors, its reader recurses once per level of nesting,
// and an object that many references share is copied at each of them. So a
// binary property list is walked here first, through the same trailer, offset
// table and references, and handed on only when every object it reaches is
// well formed and of a kind read here, no key or text holds U+0000, nesting
// stays within maximumNesting and the values, counted at each reference,
// within maximumValues.
class BinaryPlistCheck {
public:
    explicit BinaryPlistCheck(const QByteArray& bytes)
        : m_data(reinterpret_cast<const unsigned char*>(bytes.constData()))
        , m_size(static_cast<quint64>(bytes.size()))
    {
    }

    std::optional<PlistRefusal> run()
    {
        constexpr quint64 headerSize = 8;
        constexpr quint64 trailerSize = 32;
        if (m_size < headerSize + 1 + 1 + trailerSize)
            return plistMalformed();
        const quint64 trailer = m_size - trailerSize;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return plistMalformed();
        m_objectCount = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        // The objects lie between the header and the offset table, the table
        // between them and the trailer.
        if (m_tableOffset <= headerSize || m_tableOffset >= trailer || m_objectCount == 0
            || m_objectCount > (trailer - m_tableOffset) / m_offsetSize || top >= m_objectCount)
            return plistMalformed();
        m_states.assign(m_objectCount, State::unseen);
        m_heights.assign(m_objectCount, 0);
        m_values.assign(m_objectCount, 0);
        if (std::optional<PlistRefusal> refusal = visit(top, 0))
            return refusal;
        if (m_values[top] > maximumValues)
            return plistTooLarge();
        return std::nullopt;
    }

private:
    enum class State : unsigned char { unseen, open, done };

    struct PlistObject {
        unsigned char type = 0;  // the marker's high nibble
        quint64 count = 0;       // bytes, UTF-16 units, references or entries
        quint64 payload = 0;     // where the content starts
    };

    quint64 bigEndian(quint64 at, unsigned size) const
    {
        quint64 value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | m_data[at + i];
        return value;
    }

    // Whether `length` bytes from `start` lie before the offset table.
    bool fits(quint64 start, quint64 length) const
    {
        return start <= m_tableOffset && length <= m_tableOffset - start;
    }

    std::optional<PlistObject> objectAt(quint64 index, std::optional<PlistRefusal>* refusal) const
    {
        const quint64 offset = bigEndian(m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_tableOffset) {
            *refusal = plistMalformed();
            return std::nullopt;
        }
        const unsigned char marker = m_data[offset];
        PlistObject object;
        object.type = marker >> 4;
        const unsigned info = marker & 0x0F;
        object.payload = offset + 1;
        quint64 length = 0;
        switch (object.type) {
        case 0x0:
            if (info != 0x8 && info != 0x9) {
                *refusal = plistUnsupported(); // null and fill
                return std::nullopt;
            }
            return object;
        case 0x1: // integer of 1, 2, 4, 8 or 16 bytes
            length = info <= 4 ? quint64(1) << info : 0;
            break;
        case 0x2: // real of 4 or 8 bytes
            length = info == 2 || info == 3 ? quint64(1) << info : 0;
            break;
        case 0x3: // date: an 8-byte real
            length = info == 3 ? 8 : 0;
            break;
        case 0x4: // data
        case 0x5: // ASCII text
        case 0x6: // UTF-16 text
        case 0xA: // array
        case 0xC: // set, read as an array
        case 0xD: { // dictionary
            object.count = info;
            if (info == 0x0F) {
                // The count follows as an integer object of 1 to 8 bytes.
                if (!fits(object.payload, 1) || (m_data[object.payload] >> 4) != 0x1
                    || (m_data[object.payload] & 0x0F) > 3) {
                    *refusal = plistMalformed();
                    return std::nullopt;
                }
                const unsigned size = 1u << (m_data[object.payload] & 0x0F);
                if (!fits(object.payload + 1, size)) {
                    *refusal = plistMalformed();
                    return std::nullopt;
                }
                object.count = bigEndian(object.payload + 1, size);
                object.payload += 1 + size;
            }
            if (object.count > m_size) {
                *refusal = plistMalformed();
                return std::nullopt;
            }
            const quint64 unit = object.type == 0x6 ? 2
                : object.type == 0xA || object.type == 0xC ? m_refSize
                : object.type == 0xD ? 2 * quint64(m_refSize)
                : 1;
            length = object.count * unit;
            if (!fits(object.payload, length)) {
                *refusal = plistMalformed();
                return std::nullopt;
            }
            return object;
        }
        case 0x8: // UID
            *refusal = plistUnsupported();
            return std::nullopt;
        default:
            *refusal = plistMalformed();
            return std::nullopt;
        }
        if (length == 0 || !fits(object.payload, length)) {
            *refusal = plistMalformed();
            return std::nullopt;
        }
        return object;
    }

    std::optional<PlistRefusal> textRefusal(const PlistObject& object) const
    {
        if (object.type == 0x5) {
            for (quint64 i = 0; i < object.count; ++i) {
                if (m_data[object.payload + i] == 0)
                    return plistNulText();
            }
        } else if (object.type == 0x6) {
            for (quint64 i = 0; i < object.count; ++i) {
                if (m_data[object.payload + 2 * i] == 0 && m_data[object.payload + 2 * i + 1] == 0)
                    return plistNulText();
            }
        }
        return std::nullopt;
    }

    // Checks object `index`, reached inside `enclosing` containers; on
    // success its height (containers, itself included) and its value count
    // are known.
    std::optional<PlistRefusal> visit(quint64 index, int enclosing)
    {
        if (m_states[index] == State::open)
            return plistMalformed(); // it contains itself
        if (m_states[index] == State::done) {
            if (enclosing + m_heights[index] > maximumNesting)
                return plistTooDeep();
            return std::nullopt;
        }
        std::optional<PlistRefusal> refusal;
        const std::optional<PlistObject> object = objectAt(index, &refusal);
        if (!object)
            return refusal;
        if ((refusal = textRefusal(*object)))
            return refusal;
        const bool container = object->type == 0xA || object->type == 0xC || object->type == 0xD;
        if (!container) {
            m_states[index] = State::done;
            m_values[index] = 1;
            return std::nullopt;
        }
        if (enclosing + 1 > maximumNesting)
            return plistTooDeep();
        m_states[index] = State::open;
        const quint64 references = object->type == 0xD ? 2 * object->count : object->count;
        int height = 0;
        qint64 values = 1;
        for (quint64 i = 0; i < references; ++i) {
            const quint64 child = bigEndian(object->payload + i * m_refSize, m_refSize);
            if (child >= m_objectCount)
                return plistMalformed();
            if ((refusal = visit(child, enclosing + 1)))
                return refusal;
            if (object->type == 0xD && i < object->count) {
                // A key: a text, ASCII or UTF-16.
                std::optional<PlistRefusal> ignored;
                const std::optional<PlistObject> key = objectAt(child, &ignored);
                if (!key || (key->type != 0x5 && key->type != 0x6))
                    return plistMalformed();
            }
            height = std::max(height, m_heights[child]);
            values = std::min(values + m_values[child], maximumValues + 1);
        }
        m_states[index] = State::done;
        m_heights[index] = height + 1;
        m_values[index] = values;
        return std::nullopt;
    }

    const unsigned char* m_data;
    quint64 m_size;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
    std::vector<State> m_states;
    std::vector<int> m_heights;
    std::vector<qint64> m_values;
};

// An XML property list is handed on only when it is well-formed XML without
// NUL bytes (so that libplist, which reads the bytes as UTF-8, sees the same
// elements) whose elements nest and number within the limits.
std::optional<PlistRefusal> xmlPlistRefusal(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return plistMalformed();
    QXmlStreamReader xml(bytes);
    int depth = 0;
    qint64 elements = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // <plist>, the containers and a value: two more than the nesting.
            if (++depth > maximumNesting + 2)
                return plistTooDeep();
            // A dictionary's entry is a <key> and a value.
            if (++elements > 2 * maximumValues + 1)
                return plistTooLarge();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return plistMalformed();
    return std::nullopt;
}

// Writes the binary form itself. libplist's writer shares one object among
// equal values, but finds equal data values only when their nodes' addresses
// happen to hash alike, so the same value came out in other bytes from one
// call to the next. Here every scalar is one object per distinct encoding and
// every container an object of its own, numbered in the order met: the same
// value always gives the same bytes.
class BinaryPlistWriter {
public:
    std::optional<QByteArray> write(const QVariant& value, QString* error)
    {
        if (!collect(value, error))
            return std::nullopt;
        const quint64 count = m_objects.size();
        const int referenceSize = count <= 0xFF ? 1 : count <= 0xFFFF ? 2 : 4;
        QByteArray out("bplist00");
        std::vector<quint64> offsets;
        offsets.reserve(m_objects.size());
        for (const Object& object : m_objects) {
            offsets.push_back(quint64(out.size()));
            out += object.bytes;
            for (const quint64 reference : object.references)
                appendBigEndian(out, reference, referenceSize);
        }
        const quint64 tableOffset = quint64(out.size());
        const int offsetSize = byteWidth(tableOffset);
        for (const quint64 offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        out.append(6, '\0');
        out.append(char(offsetSize));
        out.append(char(referenceSize));
        appendBigEndian(out, count, 8);
        appendBigEndian(out, 0, 8); // the top object is the first
        appendBigEndian(out, tableOffset, 8);
        return out;
    }

private:
    struct Object {
        QByteArray bytes; // the marker and what follows it, but references
        std::vector<quint64> references;
    };

    static int byteWidth(quint64 value)
    {
        return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFFu ? 4 : 8;
    }

    static void appendBigEndian(QByteArray& out, quint64 value, int size)
    {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    }

    // An integer object: 1, 2 or 4 bytes read as unsigned, 8 as a signed
    // two's complement, which is how a negative value is stored.
    static QByteArray integer(quint64 value)
    {
        const int size = byteWidth(value);
        QByteArray bytes(1, char(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        appendBigEndian(bytes, value, size);
        return bytes;
    }

    static QByteArray marker(unsigned type, quint64 count)
    {
        if (count < 0x0F)
            return QByteArray(1, char((type << 4) | unsigned(count)));
        return QByteArray(1, char((type << 4) | 0x0F)) + integer(count);
    }

    static QByteArray real(unsigned type, double value)
    {
        QByteArray bytes(1, char((type << 4) | 0x3));
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        appendBigEndian(bytes, bits, 8);
        return bytes;
    }

    // ASCII text as bytes, any other as UTF-16 (big-endian). A lone surrogate
    // becomes U+FFFD, as it does in UTF-8.
    static QByteArray text(const QString& original)
    {
        const QString value = QString::fromUtf8(original.toUtf8());
        bool ascii = true;
        for (const QChar c : value)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            return marker(0x5, quint64(value.size())) + value.toLatin1();
        QByteArray bytes = marker(0x6, quint64(value.size()));
        for (const QChar c : value)
            appendBigEndian(bytes, c.unicode(), 2);
        return bytes;
    }

    quint64 scalar(const QByteArray& bytes)
    {
        const auto found = m_scalars.constFind(bytes);
        if (found != m_scalars.constEnd())
            return *found;
        const quint64 index = m_objects.size();
        m_objects.push_back(Object{bytes, {}});
        m_scalars.insert(bytes, index);
        return index;
    }

    std::optional<quint64> collect(const QVariant& value, QString* error)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            return scalar(QByteArray(1, value.toBool() ? '\x09' : '\x08'));
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Negative values travel as their 64-bit two's complement.
            return scalar(integer(static_cast<quint64>(value.toLongLong())));
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return scalar(integer(value.toULongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return scalar(real(0x2, value.toDouble()));
        case QMetaType::QString: {
            const QString string = value.toString();
            if (string.contains(QChar(0))) {
                fail(error, QStringLiteral("A text holding U+0000 cannot be stored in a property list"));
                return std::nullopt;
            }
            return scalar(text(string));
        }
        case QMetaType::QByteArray: {
            const QByteArray data = value.toByteArray();
            return scalar(marker(0x4, quint64(data.size())) + data);
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid()) {
                fail(error, QStringLiteral("An invalid date cannot be stored in a property list"));
                return std::nullopt;
            }
            const qint64 ms = date.toMSecsSinceEpoch() - referenceDateMs;
            const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
            if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
                fail(error, QStringLiteral("The date %1 is out of a property list's range")
                                .arg(date.toString(Qt::ISODate)));
                return std::nullopt;
            }
            return scalar(real(0x3, double(ms) / 1000.0));
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList items = value.toList();
            const quint64 index = m_objects.size();
            m_objects.push_back(Object{marker(0xA, quint64(items.size())), {}});
            std::vector<quint64> references;
            references.reserve(items.size());
            for (const QVariant& item : items) {
                const std::optional<quint64> reference = collect(item, error);
                if (!reference)
                    return std::nullopt;
                references.push_back(*reference);
            }
            m_objects[index].references = std::move(references);
            return index;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            const quint64 index = m_objects.size();
            m_objects.push_back(Object{marker(0xD, quint64(map.size())), {}});
            std::vector<quint64> keys;
            std::vector<quint64> values;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                if (it.key().contains(QChar(0))) {
                    fail(error, QStringLiteral("A key holding U+0000 cannot be stored in a property list"));
                    return std::nullopt;
                }
                keys.push_back(scalar(text(it.key())));
                const std::optional<quint64> reference = collect(it.value(), error);
                if (!reference)
                    return std::nullopt;
                values.push_back(*reference);
            }
            keys.insert(keys.end(), values.begin(), values.end());
            m_objects[index].references = std::move(keys);
            return index;
        }
        default:
            fail(error, QStringLiteral("A value of type %1 cannot be stored in a property list")
                            .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid")));
            return std::nullopt;
        }
    }

    std::vector<Object> m_objects;
    QHash<QByteArray, quint64> m_scalars;
};

// The seconds a date node holds, as the real number the file stores.
// libplist's own accessor truncates the fraction to whole microseconds (a
// quarter second comes back as 249999) and drops the sign of a date less than
// a second before the reference date; its binary form of the lone node holds
// the real itself: "bplist00", the date marker, then 8 big-endian bytes.
std::optional<double> plistDateSeconds(plist_t node)
{
    const Node copy(plist_copy(node));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(copy.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    const std::unique_ptr<char, decltype(&plist_to_bin_free)> owner(bytes, &plist_to_bin_free);
    if (length < 17 || std::memcmp(bytes, "bplist00", 8) != 0 || static_cast<unsigned char>(bytes[8]) != 0x33)
        return std::nullopt;
    const quint64 bits = qFromBigEndian<quint64>(bytes + 9);
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
}

// Decoding a tree libplist built from checked bytes; the limits are kept
// here too, for a tree that came through unchecked.
class PlistDecoder {
public:
    std::optional<QVariant> decode(plist_t node, int enclosing)
    {
        if (++m_values > maximumValues) {
            m_refusal = plistTooLarge();
            return std::nullopt;
        }
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return QVariant(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return QVariant(static_cast<qlonglong>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return QVariant(value);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (!text || length > uint64_t(std::numeric_limits<int32_t>::max())) {
                m_refusal = plistMalformed();
                return std::nullopt;
            }
            return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            if (length > uint64_t(std::numeric_limits<int32_t>::max())) {
                m_refusal = plistMalformed();
                return std::nullopt;
            }
            return QVariant(QByteArray(bytes, static_cast<qsizetype>(length)));
        }
        case PLIST_DATE: {
            const std::optional<double> seconds = plistDateSeconds(node);
            // Beyond the 32-bit seconds a date is written with, nothing is
            // read either.
            if (!seconds || !std::isfinite(*seconds) || *seconds < double(std::numeric_limits<int32_t>::min())
                || *seconds >= double(std::numeric_limits<int32_t>::max()) + 1.0) {
                m_refusal = plistMalformed();
                return std::nullopt;
            }
            const qint64 ms = referenceDateMs + std::llround(*seconds * 1000.0);
            return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
        }
        case PLIST_ARRAY: {
            if (enclosing + 1 > maximumNesting) {
                m_refusal = plistTooDeep();
                return std::nullopt;
            }
            QVariantList list;
            // The iterator walks the items once; asking for the n-th item
            // walks them from the start each time.
            plist_array_iter iter = nullptr;
            plist_array_new_iter(node, &iter);
            const std::unique_ptr<void, decltype(&std::free)> iterator(iter, &std::free);
            for (;;) {
                plist_t child = nullptr;
                plist_array_next_item(node, iter, &child);
                if (!child)
                    break;
                std::optional<QVariant> item = decode(child, enclosing + 1);
                if (!item)
                    return std::nullopt;
                list.append(std::move(*item));
            }
            return QVariant(list);
        }
        case PLIST_DICT: {
            if (enclosing + 1 > maximumNesting) {
                m_refusal = plistTooDeep();
                return std::nullopt;
            }
            QVariantMap map;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            const std::unique_ptr<void, decltype(&std::free)> iterator(iter, &std::free);
            for (;;) {
                // Every key was checked for U+0000 before libplist read the
                // bytes: its key accessor asserts on one.
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                std::unique_ptr<char, decltype(&std::free)> keyText(key, &std::free);
                if (!item)
                    break;
                std::optional<QVariant> value = decode(item, enclosing + 1);
                if (!value)
                    return std::nullopt;
                map.insert(QString::fromUtf8(key ? key : ""), std::move(*value));
            }
            return QVariant(map);
        }
        default:
            m_refusal = plistUnsupported();
            return std::nullopt;
        }
    }

    const std::optional<PlistRefusal>& refusal() const { return m_refusal; }

private:
    qint64 m_values = 0;
    std::optional<PlistRefusal> m_refusal;
};

} // namespace

std::optional<QByteArray> toBinary(const QVariant& value, QString* error)
{
    return BinaryPlistWriter().write(value, error);
}

std::optional<QVariant> parse(const QByteArray& bytes, QString* error)
{
    return parse(bytes, error, nullptr);
}

std::optional<QVariant> parse(const QByteArray& bytes, QString* error, ParseFailure* failure)
{
    const auto refuse = [&](const PlistRefusal& refusal) -> std::optional<QVariant> {
        fail(error, refusal.reason);
        if (failure)
            *failure = refusal.failure;
        return std::nullopt;
    };
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return refuse(plistMalformed());
    // libplist takes any "bplist00" start for the binary form and anything
    // else for XML; another binary version is read by neither here.
    std::optional<PlistRefusal> refusal;
    if (bytes.startsWith("bplist00"))
        refusal = BinaryPlistCheck(bytes).run();
    else if (bytes.startsWith("bplist"))
        refusal = plistMalformed();
    else
        refusal = xmlPlistRefusal(bytes);
    if (refusal)
        return refuse(*refusal);

    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return refuse(plistMalformed());
    Node owner(root);
    PlistDecoder decoder;
    std::optional<QVariant> value = decoder.decode(root, 0);
    if (!value)
        return refuse(decoder.refusal().value_or(plistMalformed()));
    return value;
}

} // namespace pierlane::PropertyList
