/*
 * Stores, finds, changes and deletes passwords in the desktop's Secret Service through libsecret,
 * with service and account together as the key of an item. Each operation first asks service() for
 * the connection, which is opened once, on first use; if that failed, the operation goes to
 * m_sessionOnly instead. Otherwise it searches by the two key attributes and works on the first
 * match, or on all of them when deleting. The WithoutPrompt variants look for locks first and
 * report failure where the plain ones might make the keyring ask the user for its password. All
 * calls are synchronous and block the calling thread.
 */
#include "platform/linux/SecretServiceKeychain.h"

// glib's D-Bus headers use "signals" as a member name, which Qt defines.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace pierlane {

namespace {

// These names are stored with the items. Service and account are what searches match on, so
// renaming either would leave existing items unfound; the other three only carry the access
// details.
const char* const serviceAttribute = "service";
const char* const accountAttribute = "account";
const char* const descriptorAttribute = "accessDescriptor";
const char* const applicationPathAttribute = "trustedApplicationPath";
const char* const applicationSha256Attribute = "trustedApplicationSha256";

// With SECRET_SCHEMA_NONE the schema's name is matched in searches too, so it has to stay the same
// for stored items to be found. The null entry ends the attribute list.
const SecretSchema* schema()
{
    static const SecretSchema value = {
        "org.pierlane.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {serviceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {accountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {descriptorAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {applicationPathAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {applicationSha256Attribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &value;
}

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

// Drops the list and its reference to each item, so an item pointer taken from the list is valid
// only while the list lives. An empty GList is a null pointer, which is why callers test the list
// itself for "nothing found".
struct ItemListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// The table frees its keys and values with g_free, so whatever goes in must be allocated by glib;
// insert() sees to that by duplicating both, the constant key names included.
Attributes makeAttributes()
{
    return Attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
}

void insert(GHashTable* table, const char* key, const QString& value)
{
    g_hash_table_insert(table, g_strdup(key), g_strdup(value.toUtf8().constData()));
}

// Just the two key attributes, without the access details. The service matches items that have at
// least the attributes asked for, so a search with these finds an item whether or not it was
// stored with access.
Attributes itemAttributes(const QString& service, const QString& account)
{
    Attributes attributes = makeAttributes();
    insert(attributes.get(), serviceAttribute, service);
    insert(attributes.get(), accountAttribute, account);
    return attributes;
}

// A missing attribute gives a null string, not an error.
QString attribute(GHashTable* table, const char* key)
{
    const auto* value = static_cast<const char*>(g_hash_table_lookup(table, key));
    return value ? QString::fromUtf8(value) : QString();
}

Value makeValue(const QByteArray& secret)
{
    // The length is passed explicitly, so a secret may hold zero bytes: "a\0b" is kept as three
    // bytes rather than cut to one.
    return Value(secret_value_new(secret.constData(), secret.size(), "application/octet-stream"));
}

// The items for service and account; nothing with `failed` set when the
// service refused.
ItemList search(SecretService* service, const QString& serviceName, const QString& account,
                SecretSearchFlags flags, bool& failed)
{
    // Callers have three results to tell apart: failed set, an empty list without failed (no such
    // item), and a list of matches. Testing the list before failed would report a refused search
    // as a missing item.
    GError* error = nullptr;
    Attributes attributes = itemAttributes(serviceName, account);
    ItemList items(secret_service_search_sync(service, schema(), attributes.get(), flags, nullptr, &error));
    failed = error != nullptr;
    if (error)
        g_error_free(error);
    return items;
}

// The item for service and account with its secret, searched with `flags`;
// a locked item whose secret could not be loaded is a failure.
KeychainLookup lookup(SecretService* openService, const QString& service, const QString& account,
                      SecretSearchFlags flags)
{
    bool failed = false;
    ItemList items = search(openService, service, account, flags, failed);
    if (failed)
        return {KeychainStatus::failure, std::nullopt};
    if (!items)
        return {KeychainStatus::itemNotFound, std::nullopt};

    // Only the first match is used; without SECRET_SEARCH_ALL the search returns one at most.
    auto* secretItem = static_cast<SecretItem*>(items->data);
    Value value(secret_item_get_secret(secretItem));
    if (!value)
        return {KeychainStatus::failure, std::nullopt}; // still locked
    gsize length = 0;
    // The bytes belong to the value, so they are copied into the item below before the value is
    // released.
    const gchar* bytes = secret_value_get(value.get(), &length);

    KeychainItem item;
    item.service = service;
    item.account = account;
    item.secret = QByteArray(bytes, qsizetype(length));
    gchar* label = secret_item_get_label(secretItem);
    item.label = QString::fromUtf8(label);
    g_free(label);
    Attributes attributes(secret_item_get_attributes(secretItem));
    // The descriptor decides whether the item has access details at all: without it, access stays
    // unset even if a path or hash is present.
    if (g_hash_table_contains(attributes.get(), descriptorAttribute)) {
        item.access = KeychainAccess{attribute(attributes.get(), descriptorAttribute),
                                     attribute(attributes.get(), applicationPathAttribute),
                                     attribute(attributes.get(), applicationSha256Attribute)};
    }
    return {KeychainStatus::success, item};
}

// The item found for service and account when it may be used without
// unlocking anything: nothing with `failed` set when the service refused or
// the item is locked.
ItemList unlockedItems(SecretService* service, const QString& serviceName, const QString& account,
                       SecretSearchFlags flags, bool& failed)
{
    ItemList items = search(service, serviceName, account, flags, failed);
    // One locked match is enough to fail, and the walk stops there. With SECRET_SEARCH_ALL that
    // covers all the matches, otherwise the single one returned.
    for (GList* entry = items.get(); entry && !failed; entry = entry->next) {
        if (secret_item_get_locked(static_cast<SecretItem*>(entry->data)))
            failed = true;
    }
    // Dropping the items leaves the caller nothing to work on after a failure.
    if (failed)
        items.reset();
    return items;
}

// Whether new items can go into the default collection without asking the
// user: it exists (creating one asks for a password) and is unlocked.
bool defaultCollectionOpen(SecretService* service)
{
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!collection)
        return false;
    const bool open = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return open;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain() = default;

// False when there is no service or no default collection, so it is not the opposite of
// defaultCollectionOpen(): with no default collection, both answer false.
bool SecretServiceKeychain::locked() const
{
    SecretService* const openService = service();
    if (!openService)
        return false;
    GError* error = nullptr;
    SecretCollection* collection = secret_collection_for_alias_sync(openService, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!collection)
        return false;
    const bool isLocked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    return isLocked;
}

QString SecretServiceKeychain::unavailableReason() const
{
    // Called for its side effect: the reason is filled in only when the opening has been tried. It
    // stays empty if the service answered.
    service();
    return m_unavailableReason;
}

SecretService* SecretServiceKeychain::service() const
{
    // Runs once per keychain, also when several threads arrive together, and a failure is kept as
    // well. A service that starts later is not noticed by this object, so its items do not move
    // between m_sessionOnly and the real keyring midway.
    std::call_once(m_opened, [this] {
        GError* error = nullptr;
        // A proxy of our own rather than libsecret's process-wide one, so that
        // each keychain asks the bus afresh.
        m_service =
            secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (error) {
            m_unavailableReason = QString::fromUtf8(error->message);
            g_error_free(error);
            if (m_service) {
                g_object_unref(m_service);
                m_service = nullptr;
            }
        } else if (!m_service) {
            m_unavailableReason = QStringLiteral("No Secret Service answered on the session bus.");
        }
    });
    return m_service;
}

SecretServiceKeychain::~SecretServiceKeychain()
{
    // Releases the reference taken in service(); null if the service was never asked for or did
    // not open.
    if (m_service)
        g_object_unref(m_service);
}

KeychainStatus SecretServiceKeychain::addGenericPassword(const KeychainItem& item)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.addGenericPassword(item);
    bool failed = false;
    // Needed because a store replaces an item with the same attributes and reports success. No
    // unlocking is asked for, and SECRET_SEARCH_ALL includes locked items, so these count as
    // duplicates too. The search leaves out the access details, so an item that differs only in
    // those is also a duplicate.
    ItemList existing = search(openService, item.service, item.account, SECRET_SEARCH_ALL, failed);
    if (failed)
        return KeychainStatus::failure;
    if (existing)
        return KeychainStatus::duplicateItem;

    Attributes attributes = itemAttributes(item.service, item.account);
    if (item.access) {
        insert(attributes.get(), descriptorAttribute, item.access->descriptor);
        insert(attributes.get(), applicationPathAttribute, item.access->trustedApplicationPath);
        insert(attributes.get(), applicationSha256Attribute, item.access->trustedApplicationSha256);
    }
    Value value = makeValue(item.secret);
    GError* error = nullptr;
    const gboolean stored = secret_service_store_sync(openService, schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                      item.label.toUtf8().constData(), value.get(), nullptr, &error);
    if (error)
        g_error_free(error);
    return stored ? KeychainStatus::success : KeychainStatus::failure;
}

KeychainLookup SecretServiceKeychain::findGenericPassword(const QString& service, const QString& account)
{
    // Written with this-> because the parameter named service hides the method.
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.findGenericPassword(service, account);
    // Unlocking may show the keyring's prompt. If the item stays locked, its secret is not loaded
    // and lookup() answers failure, not itemNotFound.
    return lookup(openService, service, account, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS));
}

KeychainStatus SecretServiceKeychain::updateGenericPassword(const QString& service, const QString& account,
                                                            const QByteArray& secret)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.updateGenericPassword(service, account, secret);
    bool failed = false;
    ItemList items = search(openService, service, account, SECRET_SEARCH_UNLOCK, failed);
    if (failed)
        return KeychainStatus::failure;
    if (!items)
        return KeychainStatus::itemNotFound;
    Value value = makeValue(secret);
    GError* error = nullptr;
    // Replaces the secret alone; label and attributes stay as they were.
    const gboolean set = secret_item_set_secret_sync(static_cast<SecretItem*>(items->data), value.get(), nullptr, &error);
    if (error)
        g_error_free(error);
    return set ? KeychainStatus::success : KeychainStatus::failure;
}

KeychainStatus SecretServiceKeychain::relabelGenericPassword(const QString& service, const QString& account,
                                                             const QString& label,
                                                             const std::optional<KeychainAccess>& access)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.relabelGenericPassword(service, account, label, access);
    bool failed = false;
    ItemList items = search(openService, service, account, SECRET_SEARCH_UNLOCK, failed);
    if (failed)
        return KeychainStatus::failure;
    if (!items)
        return KeychainStatus::itemNotFound;
    auto* item = static_cast<SecretItem*>(items->data);
    // Setting attributes replaces the whole set, so service and account go in again or the item
    // could no longer be found. Without access, details stored earlier are removed.
    Attributes attributes = itemAttributes(service, account);
    if (access) {
        insert(attributes.get(), descriptorAttribute, access->descriptor);
        insert(attributes.get(), applicationPathAttribute, access->trustedApplicationPath);
        insert(attributes.get(), applicationSha256Attribute, access->trustedApplicationSha256);
    }
    GError* error = nullptr;
    gboolean done = secret_item_set_attributes_sync(item, schema(), attributes.get(), nullptr, &error);
    if (error) {
        g_error_free(error);
        // The pointer is tested and freed again after the label step, so leaving it set would free
        // the same error twice.
        error = nullptr;
    }
    // The label last: an item counts as trusted only once it carries it.
    if (done)
        done = secret_item_set_label_sync(item, label.toUtf8().constData(), nullptr, &error);
    if (error)
        g_error_free(error);
    return done ? KeychainStatus::success : KeychainStatus::failure;
}

KeychainStatus SecretServiceKeychain::deleteGenericPassword(const QString& service, const QString& account)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.deleteGenericPassword(service, account);
    Attributes attributes = itemAttributes(service, account);
    GError* error = nullptr;
    // Works on all matches rather than the first. False without an error means that nothing was
    // removed, hence itemNotFound below.
    const gboolean removed = secret_service_clear_sync(openService, schema(), attributes.get(), nullptr, &error);
    if (error) {
        g_error_free(error);
        return KeychainStatus::failure;
    }
    return removed ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

} // namespace pierlane

namespace pierlane {

// The keyring's state is looked at before the duplicate check, so with a locked default collection
// even an item that exists already gives failure, not duplicateItem.
KeychainStatus SecretServiceKeychain::addGenericPasswordWithoutPrompt(const KeychainItem& item)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.addGenericPassword(item);
    // Storing into a locked collection would have libsecret unlock it, with
    // the keyring's password prompt. (A collection locked in the moment
    // between this look and the store would still be asked for.)
    if (!defaultCollectionOpen(openService))
        return KeychainStatus::failure;
    return addGenericPassword(item);
}

KeychainLookup SecretServiceKeychain::findGenericPasswordWithoutPrompt(const QString& service, const QString& account)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.findGenericPassword(service, account);
    // Without unlocking, the secret of a locked item is not loaded, and the
    // lookup fails.
    return lookup(openService, service, account, SECRET_SEARCH_LOAD_SECRETS);
}

KeychainStatus SecretServiceKeychain::updateGenericPasswordWithoutPrompt(const QString& service,
                                                                         const QString& account,
                                                                         const QByteArray& secret)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.updateGenericPassword(service, account, secret);
    bool failed = false;
    // Searches without SECRET_SEARCH_UNLOCK, so a locked item comes back as it is and gives
    // failure, which a caller can tell from itemNotFound.
    ItemList items = unlockedItems(openService, service, account, SECRET_SEARCH_NONE, failed);
    if (failed)
        return KeychainStatus::failure;
    if (!items)
        return KeychainStatus::itemNotFound;
    Value value = makeValue(secret);
    GError* error = nullptr;
    const gboolean set = secret_item_set_secret_sync(static_cast<SecretItem*>(items->data), value.get(), nullptr, &error);
    if (error)
        g_error_free(error);
    return set ? KeychainStatus::success : KeychainStatus::failure;
}

KeychainStatus SecretServiceKeychain::deleteGenericPasswordWithoutPrompt(const QString& service,
                                                                         const QString& account)
{
    SecretService* const openService = this->service();
    if (!openService)
        return m_sessionOnly.deleteGenericPassword(service, account);
    bool failed = false;
    // Asks for all matches, since the deletion below is not limited to the first: one locked item
    // among several stops it before anything is removed.
    ItemList items = unlockedItems(openService, service, account, SECRET_SEARCH_ALL, failed);
    if (failed)
        return KeychainStatus::failure;
    if (!items)
        return KeychainStatus::itemNotFound;
    return deleteGenericPassword(service, account);
}

} // namespace pierlane
