#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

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

plist_t encode(const QVariant& value, QString* error)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Negative values travel as their 64-bit two's complement, which is
        // how the binary format stores them.
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            fail(error, QStringLiteral("An invalid date cannot be stored in a property list"));
            return nullptr;
        }
        const qint64 ms = date.toMSecsSinceEpoch() - referenceDateMs;
        const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const qint64 micros = (ms - seconds * 1000) * 1000;
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
            fail(error,
                 QStringLiteral("The date %1 is out of a property list's range").arg(date.toString(Qt::ISODate)));
            return nullptr;
        }
        return plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>(micros));
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Node array(plist_new_array());
        for (const QVariant& item : value.toList()) {
            plist_t node = encode(item, error);
            if (!node)
                return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case QMetaType::QVariantMap: {
        Node dictionary(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t node = encode(it.value(), error);
            if (!node)
                return nullptr;
            plist_dict_set_item(dictionary.get(), it.key().toUtf8().constData(), node);
        }
        return dictionary.release();
    }
    default:
        fail(error, QStringLiteral("A value of type %1 cannot be stored in a property list")
                        .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "invalid")));
        return nullptr;
    }
}

std::optional<QVariant> decode(plist_t node, QString* error)
{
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
        return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(bytes, static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        const qint64 ms = referenceDateMs + qint64(seconds) * 1000 + micros / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            std::optional<QVariant> item = decode(plist_array_get_item(node, i), error);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        std::unique_ptr<void, decltype(&std::free)> iterator(iter, &std::free);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            std::unique_ptr<char, decltype(&std::free)> keyText(key, &std::free);
            if (!item)
                break;
            std::optional<QVariant> value = decode(item, error);
            if (!value)
                return std::nullopt;
            map.insert(QString::fromUtf8(key ? key : ""), std::move(*value));
        }
        return QVariant(map);
    }
    default:
        fail(error, QStringLiteral("The property list holds a value of a kind that is not supported"));
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> toBinary(const QVariant& value, QString* error)
{
    Node root(encode(value, error));
    if (!root)
        return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes) {
        fail(error, QStringLiteral("The property list could not be encoded"));
        return std::nullopt;
    }
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QVariant> parse(const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max()) {
        fail(error, QStringLiteral("The data isn’t a property list"));
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        fail(error, QStringLiteral("The data isn’t a property list"));
        return std::nullopt;
    }
    Node owner(root);
    return decode(root, error);
}

} // namespace pierlane::PropertyList
