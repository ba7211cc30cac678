// What the executable needs the dynamic loader to map and bind at every
// start. A system library only one feature uses belongs in a module loaded on
// that feature's first use (platform/BackendModule.h), so that neither a dock
// at rest nor its start pays for it.
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

#include <elf.h>

using namespace pierlane;

namespace {

template <class T>
bool readAt(const QByteArray& file, quint64 offset, T& into)
{
    if (offset > quint64(file.size()) || quint64(file.size()) - offset < sizeof(T))
        return false;
    std::memcpy(&into, file.constData() + offset, sizeof(T));
    return true;
}

// The DT_NEEDED entries of a 64-bit ELF file's dynamic section, in order;
// empty when the file is no such ELF file.
QStringList neededLibraries(const QString& path)
{
    QFile elf(path);
    if (!elf.open(QIODevice::ReadOnly))
        return {};
    const QByteArray file = elf.readAll();
    Elf64_Ehdr header {};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    const auto section = [&](quint64 index, Elf64_Shdr& into) {
        return index < header.e_shnum && readAt(file, header.e_shoff + index * sizeof(Elf64_Shdr), into);
    };
    QStringList needed;
    for (quint64 index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr dynamic {};
        Elf64_Shdr strings {};
        if (!section(index, dynamic) || dynamic.sh_type != SHT_DYNAMIC || !section(dynamic.sh_link, strings))
            continue;
        for (quint64 at = dynamic.sh_offset; at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry {};
            if (!readAt(file, at, entry) || entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_NEEDED || entry.d_un.d_val >= strings.sh_size)
                continue;
            const quint64 name = strings.sh_offset + entry.d_un.d_val;
            if (name >= quint64(file.size()))
                continue;
            needed.append(QString::fromLatin1(file.constData() + name));
        }
    }
    return needed;
}

} // namespace

TEST(ExecutableLibraries, TheExecutableNeedsNoLibraryOnlyOneFeatureUses)
{
    const QStringList needed = neededLibraries(testsupport::buildPath("pierlane"));
    // The reading itself works: the C library is always there.
    ASSERT_TRUE(needed.contains(QStringLiteral("libc.so.6"))) << needed.join(QLatin1Char(' ')).toStdString();

    // The agent host's database, its reply socket, the keyring, calendars,
    // the sound server, recordings, text recognition, PDFs, digests, and the
    // network library, which only fetches and the network path use.
    const char* const featureLibraries[] = {
        "libsqlite3.so", "libQt6WebSockets.so", "libsecret-1.so", "libical.so", "libpulse.so",
        "libpulse-simple.so", "libavcodec.so", "libavformat.so", "libtesseract.so", "libpoppler",
        "libqpdf.so", "libcrypto.so", "libQt6Network.so",
    };
    for (const char* library : featureLibraries) {
        SCOPED_TRACE(library);
        for (const QString& name : needed)
            EXPECT_FALSE(name.startsWith(QLatin1String(library))) << name.toStdString();
    }
}

TEST(ExecutableLibraries, QtAndTheRuntimesAreNamedFirstInTheirOwnOrder)
{
    // The loader's every lookup passes the libraries in the order named
    // here: the ones nearly every symbol comes from lead, so that a lookup
    // meets no library of a few symbols first, and their order among
    // themselves is the one the link graph gives, so that each symbol is
    // still found where it was.
    QStringList needed = neededLibraries(testsupport::buildPath("pierlane"));
    // A sanitizer build names its runtimes as well, the address checker's
    // ahead of everything, as it must be.
    needed.removeIf([](const QString& name) {
        return name.startsWith(QLatin1String("libasan.")) || name.startsWith(QLatin1String("libubsan."));
    });
    const QStringList first = {
        QStringLiteral("libQt6DBus.so.6"), QStringLiteral("libQt6Widgets.so.6"), QStringLiteral("libQt6Gui.so.6"),
        QStringLiteral("libQt6Core.so.6"), QStringLiteral("libstdc++.so.6"),     QStringLiteral("libm.so.6"),
        QStringLiteral("libgcc_s.so.1"),   QStringLiteral("libc.so.6"),
    };
    EXPECT_EQ(needed.mid(0, first.size()).join(QLatin1Char(' ')).toStdString(),
              first.join(QLatin1Char(' ')).toStdString());
}
