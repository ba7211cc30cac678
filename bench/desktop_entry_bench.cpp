// Reading desktop entries as the launch does: the installed applications'
// scan (the default terminal's answer and the running applications' first
// grouping both wait for it before the dock maps) and one entry translated
// into a hundred languages, as a desktop's packages ship most of theirs.
// Beside ours, GLib's key-file parser reads the same bytes and answers the
// same keys: the parser GIO's own application list uses.

#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryIndex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <glib.h>

using namespace pierlane;

namespace {

const QString kLocale = QStringLiteral("de_DE.UTF-8");

// An application's entry with its name, generic name, comment and keywords
// in `languages` languages, a few actions and a second group, as a typical
// translated package installs it (some 25 KB at a hundred languages).
QByteArray translatedEntry(int number, int languages)
{
    QByteArray text = "[Desktop Entry]\nVersion=1.0\nType=Application\n";
    text += "Name=Application " + QByteArray::number(number) + "\n";
    text += "GenericName=Office Suite\nComment=Create and edit documents\n";
    text += "Keywords=Text;Letter;Fax;Document;OpenDocument Text;Microsoft Word;Outline;\n";
    for (int i = 0; i < languages; ++i) {
        const QByteArray code = QByteArray(1, char('a' + i % 26)) + char('a' + i / 26 % 26)
            + (i >= 26 * 26 ? "_X" : "");
        text += "Name[" + code + "]=Anwendung " + QByteArray::number(number) + " " + code + "\n";
        text += "GenericName[" + code + "]=Büroprogramme für " + code + "\n";
        text += "Comment[" + code + "]=Dokumente erstellen und bearbeiten, übersetzt nach " + code + "\n";
        text += "Keywords[" + code + "]=Text;Brief;Fax;Dokument;OpenDocument-Text;Microsoft Word;Gliederung;\n";
    }
    text += "Name[de]=Anwendung " + QByteArray::number(number) + " auf Deutsch\n";
    text += "Icon=application-" + QByteArray::number(number) + "\n";
    text += "Exec=application-" + QByteArray::number(number) + " %U\nTryExec=true\nTerminal=false\n";
    text += "StartupNotify=true\nCategories=Office;WordProcessor;\nMimeType=text/plain;\n";
    text += "Actions=new-window;\n\n[Desktop Action new-window]\nName=New Window\nExec=app --new-window\n";
    for (int i = 0; i < languages; ++i)
        text += "Name[" + QByteArray::number(i) + "]=Neues Fenster\n";
    return text;
}

void BM_ParseTranslatedEntry(benchmark::State& state)
{
    const QByteArray content = translatedEntry(1, int(state.range(0)));
    const QString path = QStringLiteral("/usr/share/applications/application-1.desktop");
    for (auto _ : state) {
        std::optional<DesktopEntry> entry = DesktopEntry::parse(content, path, kLocale);
        if (!entry || entry->name != QLatin1String("Anwendung 1 auf Deutsch"))
            state.SkipWithError("the entry was not read");
        benchmark::DoNotOptimize(entry);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * content.size());
}
BENCHMARK(BM_ParseTranslatedEntry)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// The peer: GLib reads the same bytes and answers the keys an entry's reader
// needs, localized where ours localizes them.
void BM_ParseTranslatedEntryGKeyFile(benchmark::State& state)
{
    const QByteArray content = translatedEntry(1, int(state.range(0)));
    const char* group = "Desktop Entry";
    for (auto _ : state) {
        GKeyFile* file = g_key_file_new();
        if (!g_key_file_load_from_data(file, content.constData(), gsize(content.size()), G_KEY_FILE_NONE,
                                       nullptr)) {
            state.SkipWithError("GLib did not read the entry");
            g_key_file_free(file);
            break;
        }
        for (const char* key : {"Name", "GenericName", "Icon"})
            g_free(g_key_file_get_locale_string(file, group, key, "de_DE", nullptr));
        for (const char* key : {"Type", "Exec", "TryExec", "Path", "StartupWMClass"})
            g_free(g_key_file_get_string(file, group, key, nullptr));
        for (const char* key : {"OnlyShowIn", "NotShowIn", "Categories"})
            g_strfreev(g_key_file_get_string_list(file, group, key, nullptr, nullptr));
        for (const char* key : {"Terminal", "NoDisplay", "Hidden"})
            benchmark::DoNotOptimize(g_key_file_get_boolean(file, group, key, nullptr));
        g_key_file_free(file);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * content.size());
}
BENCHMARK(BM_ParseTranslatedEntryGKeyFile)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// The installed applications' scan over a folder of 150 translated entries,
// a desktop's share (this machine's own folder has only a few).
void BM_ScanApplicationsFolder(benchmark::State& state)
{
    QTemporaryDir folder;
    for (int i = 0; i < 150; ++i) {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("application-%1.desktop").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(translatedEntry(i, int(state.range(0)))) < 0) {
            state.SkipWithError("the fixture could not be written");
            return;
        }
    }
    for (auto _ : state) {
        DesktopEntryIndex index = DesktopEntryIndex::scan({folder.path()}, kLocale);
        if (index.entries().size() != 150)
            state.SkipWithError("the scan missed entries");
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_ScanApplicationsFolder)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
