#include "platform/linux/GioDesktopSettings.h"

// glib's D-Bus headers use "signals" as a member name, which Qt defines.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <map>
#include <mutex>
#include <string>

namespace pierlane {

// One settings object per schema, made on the first call that names it and
// kept, so that the store watches it once and a reading is a look into the
// store's own files, with no round trip.
struct GioDesktopSettings::State {
    struct Schema {
        GSettingsSchema* schema = nullptr; // null: not installed, or it needs a path
        GSettings* settings = nullptr;
    };

    std::mutex mutex;
    // The store tells the settings objects of changes made elsewhere through
    // the context that was the thread's own when each was made. They are
    // made with this one, which every call drains, rather than the
    // application's main context, whose thread has no use for the news.
    GMainContext* context = g_main_context_new();
    std::map<std::string, Schema> schemas;

    ~State()
    {
        for (auto& [id, entry] : schemas) {
            if (entry.settings)
                g_object_unref(entry.settings);
            if (entry.schema)
                g_settings_schema_unref(entry.schema);
        }
        drain();
        g_main_context_unref(context);
    }

    void drain()
    {
        while (g_main_context_iteration(context, FALSE)) {
        }
    }

    // The schema `id` with its settings object; null when it is not
    // installed. Under the lock.
    Schema* find(const QString& id)
    {
        const std::string name = id.toStdString();
        auto found = schemas.find(name);
        if (found == schemas.end()) {
            Schema entry;
            // Null when no folder holds any compiled schema at all.
            if (GSettingsSchemaSource* source = g_settings_schema_source_get_default())
                entry.schema = g_settings_schema_source_lookup(source, name.c_str(), TRUE);
            // A relocatable schema lives at a path its user chooses, which
            // `gsettings` asks for too: without one there is nothing to read.
            if (entry.schema && !g_settings_schema_get_path(entry.schema)) {
                g_settings_schema_unref(entry.schema);
                entry.schema = nullptr;
            }
            if (entry.schema) {
                g_main_context_push_thread_default(context);
                entry.settings = g_settings_new_full(entry.schema, nullptr, nullptr);
                g_main_context_pop_thread_default(context);
            }
            found = schemas.emplace(name, entry).first;
        }
        return found->second.settings ? &found->second : nullptr;
    }

    // Whether `key` of `entry` is there and holds a boolean.
    static DesktopSettingStatus check(const Schema& entry, const std::string& key)
    {
        if (!g_settings_schema_has_key(entry.schema, key.c_str()))
            return DesktopSettingStatus::noSuchKey;
        GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(entry.schema, key.c_str());
        const bool boolean = g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE_BOOLEAN);
        g_settings_schema_key_unref(schemaKey);
        return boolean ? DesktopSettingStatus::done : DesktopSettingStatus::notBoolean;
    }
};

GioDesktopSettings::GioDesktopSettings()
    : m_state(std::make_unique<State>())
{
}

GioDesktopSettings::~GioDesktopSettings() = default;

DesktopSettingRead GioDesktopSettings::readBool(const QString& schema, const QString& key)
{
    std::lock_guard lock(m_state->mutex);
    m_state->drain();
    const State::Schema* entry = m_state->find(schema);
    if (!entry)
        return {DesktopSettingStatus::noSuchKey, std::nullopt};
    const std::string name = key.toStdString();
    const DesktopSettingStatus status = State::check(*entry, name);
    if (status != DesktopSettingStatus::done)
        return {status, std::nullopt};
    return {DesktopSettingStatus::done, g_settings_get_boolean(entry->settings, name.c_str()) != FALSE};
}

DesktopSettingStatus GioDesktopSettings::writeBool(const QString& schema, const QString& key, bool value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->drain();
    const State::Schema* entry = m_state->find(schema);
    if (!entry)
        return DesktopSettingStatus::noSuchKey;
    const std::string name = key.toStdString();
    const DesktopSettingStatus status = State::check(*entry, name);
    if (status != DesktopSettingStatus::done)
        return status;
    // False when the store holds the key locked.
    if (!g_settings_set_boolean(entry->settings, name.c_str(), value))
        return DesktopSettingStatus::notWritable;
    // Handed to the store before answering, as `gsettings set` does before it exits.
    g_settings_sync();
    m_state->drain();
    return DesktopSettingStatus::done;
}

} // namespace pierlane
