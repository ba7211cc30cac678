#pragma once

// The file format of the system Dock domain on Linux (SystemDock.ini in the
// data folder). A small, strict subset of INI, read by this parser only:
//
//   # comment            (also "; comment"; whole lines only)
//   [General]
//   autohide=true
//   autohide-delay=10000
//   tilesize=48
//
//   [persistent-apps]
//   size=2
//   1\url=file:///usr/share/applications/firefox-esr.desktop
//   1\tile-type=file-tile
//   2\url="file:///usr/share/applications/org.gnome.Nautilus.desktop"
//
// - The file is UTF-8 text; lines end with LF (a CR before it is dropped);
//   spaces and tabs around lines, names and values are ignored.
// - Only the sections [General] and [persistent-apps], each at most once; every
//   key line belongs to a section; a key appears at most once per section.
// - Keys are made of letters, digits and ". _ -"; in [persistent-apps] they
//   are "size" and "<n>\url" / "<n>\tile-type" for n from 1 to size (written
//   without leading zeros); every tile has a url, tile-type is optional.
// - Values: true / false are Booleans; [+-]digits an integer; a decimal number
//   (with '.' or an exponent) a double; "..." a text with \" and \\ as the only
//   escapes; anything else is text as written. Urls must be text.
// Anything else makes the whole file malformed: it then has no layout.
//
// Preferences are written back through serialise(), which quotes every text
// and keeps the order of sections and keys.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace pierlane::SystemDockFile {

inline const QString generalSection = QStringLiteral("General");
inline const QString appsSection = QStringLiteral("persistent-apps");
inline const QString appsKey = QStringLiteral("persistent-apps");

struct Entry {
    QString key;
    QVariant value; // bool, qlonglong, double or QString

    bool operator==(const Entry&) const = default;
};

struct Section {
    QString name;
    QList<Entry> entries;

    bool operator==(const Section&) const = default;
};

using Document = QList<Section>;

// Parses and checks a whole file; nothing (with the reason) when malformed.
std::optional<Document> parse(const QByteArray& bytes, QString* error = nullptr);

// The domain dictionary of a parsed document: every [General] value and, when
// the file has a [persistent-apps] section, the tile list under
// "persistent-apps".
QVariantMap domain(const Document& document);

// Whether `value` can be stored in the file (Boolean, integer, finite double
// or text without line breaks or NUL).
bool isStorable(const QVariant& value);
// Whether `key` may name a [General] value.
bool isPreferenceKey(const QString& key);

// Sets or removes (invalid value) a [General] key, adding the section when
// needed. The caller checks the key and value first.
void setPreference(Document& document, const QString& key, const QVariant& value);

QByteArray serialise(const Document& document);

} // namespace pierlane::SystemDockFile
