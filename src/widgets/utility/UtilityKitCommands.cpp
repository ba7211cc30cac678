// The utility kit's capture, generator, front-folder and diagnostic
// commands.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityReadouts.h"
#include "widgets/utility/UtilityKitSystemSupport.h"

#include "platform/ChildProcess.h"
#include "platform/FileReveal.h"
#include "platform/IpAddressText.h"
#include "platform/ScreenCapture.h"
#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <qrencode.h>

#include <algorithm>
#include <cctype>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>

#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace pierlane {

using namespace utilitysystem;

namespace {

// Handed to the brew run as its output limit; brewOutdatedText then counts the lines that came
// back.
constexpr int kCommandOutputLimit = 65536;
constexpr int kQrModulePixels = 8;
constexpr int kQrQuietModules = 4;
// A host longer than this is no host the ping widget takes.
constexpr qsizetype kPingHostMaximum = 79;

// "0100007F:0BB8" of /proc/net/tcp, or its 32-digit IPv6 form, as
// "127.0.0.1:3000"; a wildcard address is written "*". Empty when malformed.
QString listeningAddress(const QString& field)
{
    // The kernel's IPv6 form is 32 digits with no colons inside, so either family splits into
    // exactly two parts, address and port.
    const QStringList parts = field.split(QLatin1Char(':'));
    // Four hex digits at most keep the port at or below FFFF, which is 65535.
    if (parts.size() != 2 || parts[1].isEmpty() || parts[1].size() > 4)
        return {};
    bool ok = false;
    const uint port = parts[1].toUInt(&ok, 16);
    if (!ok)
        return {};
    // QByteArray::fromHex passes over characters that are not hex digits, so a damaged address
    // could decode to a different one; each character is checked first.
    for (QChar c : parts[0]) {
        if (!isxdigit(c.toLatin1()))
            return {};
    }
    const QByteArray raw = QByteArray::fromHex(parts[0].toLatin1());
    // The kernel writes each 32-bit word in its own (little-endian) order.
    QByteArray address(raw.size(), '\0');
    // Eight digits must give 4 bytes and 32 digits must give 16, so the word loop below never
    // meets a partial word.
    if ((parts[0].size() == 8 && raw.size() == 4) || (parts[0].size() == 32 && raw.size() == 16)) {
        // Reverses the bytes inside each word and keeps the words in order: 01 00 00 7F becomes 7F
        // 00 00 01, which is 127.0.0.1. An IPv6 address goes through this four times, once for
        // each word.
        for (qsizetype word = 0; word < raw.size() / 4; ++word) {
            for (int i = 0; i < 4; ++i)
                address[word * 4 + i] = raw[word * 4 + 3 - i];
        }
    } else {
        return {};
    }
    QString text;
    // All zero bytes mean a wildcard in either family, so an IPv4 and an IPv6 wildcard on port
    // 3000 both read "*:3000". Brackets keep the colons of other IPv6 addresses apart from the
    // port's.
    if (address.count('\0') == address.size())
        text = QStringLiteral("*");
    else if (address.size() == 16)
        text = QLatin1Char('[') + ipAddressText(address) + QLatin1Char(']');
    else
        text = ipAddressText(address);
    return text + QLatin1Char(':') + QString::number(port);
}

// The socket inodes of every process this user may look at, with the
// process's command name. Read only.
QHash<QString, QString> socketOwners(const QSet<QString>& wanted)
{
    QHash<QString, QString> owners;
    // With no listening socket to name, the walk through every process is skipped.
    if (wanted.isEmpty())
        return owners;
    const QDir proc(QStringLiteral("/proc"));
    // Process folders are the ones named by a number; the other folders in /proc are passed over.
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        const QDir descriptors(proc.filePath(pid + QStringLiteral("/fd")));
        // A socket's link points at no real file, and Qt lists such dangling links only with
        // QDir::System. A process whose descriptors may not be read gives an empty list and adds
        // nothing.
        const QFileInfoList links = descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        QString command;
        for (const QFileInfo& link : links) {
            // The link reads "socket:[12345]"; symLinkTarget makes it a path.
            const QString target = link.symLinkTarget();
            const qsizetype open = target.lastIndexOf(QStringLiteral("socket:["));
            if (open < 0 || !target.endsWith(QLatin1Char(']')))
                continue;
            // Skips the 8 characters of "socket:[" and drops the closing bracket. For
            // "/proc/7/fd/socket:[12345]", open is 11 and the size 25, so 5 characters are taken
            // from position 19: "12345".
            const QString inode = target.mid(open + 8, target.size() - open - 9);
            // A socket can be held by several processes, as after a fork; the first one met in the
            // folder order names it.
            if (!wanted.contains(inode) || owners.contains(inode))
                continue;
            // The name is read only once a wanted socket turns up, so most processes cost no extra
            // file read, and it is kept for the process's further sockets.
            if (command.isEmpty())
                command = readSmallFile(proc.filePath(pid + QStringLiteral("/comm")));
            if (!command.isEmpty())
                owners.insert(inode, command);
        }
        // Every wanted socket has its owner, so the remaining processes need no look.
        if (owners.size() == wanted.size())
            break;
    }
    return owners;
}

// The reader's answer is taken as it stands, even when empty; writeShot refuses an empty folder.
// Without a reader it is the desktop if that folder exists, otherwise the home folder.
QString shotsFolderPath(const std::function<QString()>& reader)
{
    if (reader)
        return reader();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

// The front folder's text as the actions read it: the path, or "No Finder
// window" when there is none.
QString frontFolderAnswer(const QString& raw)
{
    // A blank answer becomes the fixed text, so callers can tell a missing folder by comparing
    // with it or by looking for a leading slash.
    const QString text = raw.trimmed();
    return text.isEmpty() ? UtilityKit::noFolderText : text;
}

} // namespace

// --- Listening ports -------------------------------------------------------------

QStringList UtilityKit::listeningPortEntries(const QList<QByteArray>& tables, const QHash<QString, QString>& commandByInode)
{
    // Builds the display list from table text and an inode-to-command map alone, without touching
    // /proc. Entries keep the order of the tables and of the lines within them.
    QStringList entries;
    for (const QByteArray& table : tables) {
        const QStringList lines = QString::fromLatin1(table).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first line is the column header.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // simplified() folds the column padding into single spaces, so the fixed field numbers
            // hold: 1 is the local address, 3 the state and 9 the inode.
            const QStringList fields = lines[i].simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // State 0A is LISTEN; the inode is the tenth column.
            if (fields.size() < 10 || fields[3] != QLatin1String("0A"))
                continue;
            const QString address = listeningAddress(fields[1]);
            if (address.isEmpty())
                continue;
            // A socket whose owner was not found is still listed, by its address alone.
            const QString command = commandByInode.value(fields[9]);
            const QString entry = command.isEmpty() ? address : command + QStringLiteral(" \u00B7 ") + address;
            // The same text can come from several sockets, such as one program's IPv4 and IPv6
            // wildcards on one port; it is shown once.
            if (!entries.contains(entry))
                entries.append(entry);
            // The limit counts distinct entries over all tables together, so earlier tables take
            // precedence when it is reached.
            if (entries.size() >= kMaximumPorts)
                return entries;
        }
    }
    return entries;
}

// Reads both tables first and looks for owners afterwards. A socket closed in between finds no
// owner and is listed without a command name. The function is static and uses no kit state, so it
// can run on the snapshot worker.
QStringList UtilityKit::readListeningPorts()
{
    QList<QByteArray> tables;
    QSet<QString> inodes;
    for (const QString& path : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        QFile file(path);
        // A table that cannot be opened, such as tcp6 where IPv6 is off, is left out and the other
        // still counts.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The tables are generated text that reports no size: read until a
        // read gives nothing, under a generous cap.
        QByteArray table;
        // The size is tested before each read, so a table can pass the 4 MiB cap by at most one
        // chunk.
        while (table.size() < 4 * 1024 * 1024) {
            const QByteArray chunk = file.read(65536);
            if (chunk.isEmpty())
                break;
            table += chunk;
        }
        for (const QByteArray& line : table.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // The same two tests as in listeningPortEntries, so owners are sought only for sockets
            // that can be listed. The header fails them, as its fourth column is not 0A.
            if (fields.size() >= 10 && fields[3] == "0A")
                inodes.insert(QString::fromLatin1(fields[9]));
        }
        tables.append(table);
    }
    return listeningPortEntries(tables, socketOwners(inodes));
}

// The reading happens on the snapshot worker and only its result touches the kit. A preview kit
// keeps its texts as they are.
void UtilityKit::refreshPorts()
{
    if (m_preview)
        return;
    QPointer<UtilityKit> self(this);
    m_snapshots->request(
        UtilitySnapshotWorker::Key::ports, 1, [] { return readListeningPorts(); },
        [self](const QStringList& ports) {
            // The kit may have been destroyed while the reading ran; the guarded pointer is null
            // then and the result is dropped.
            if (!self)
                return;
            if (self->m_listeningPorts != ports) {
                self->m_listeningPorts = ports;
                emit self->textsChanged();
            }
            self->setText(self->m_portsStatus, ports.isEmpty() ? QStringLiteral("No local listeners")
                                                               : QStringLiteral("%1 listening").arg(ports.size()));
        });
}

// --- Homebrew ----------------------------------------------------------------------

QString UtilityKit::brewOutdatedText(const UtilityProcessResult& result)
{
    // Tested before the general failure, so that a run cut off by its deadline gets its own
    // wording.
    if (result.outcome == UtilityProcessOutcome::timedOut)
        return QStringLiteral("brew timed out");
    if (!result.succeeded())
        return QStringLiteral("brew failed");
    // The quiet listing has one name per line, and empty parts are skipped so that the final line
    // break adds nothing: "git\nnode\n" counts 2, and no output counts 0.
    const qsizetype count = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    return count == 0 ? QStringLiteral("Up to date") : QStringLiteral("%1 outdated").arg(count);
}

void UtilityKit::refreshBrewOutdated()
{
    QString brew;
    // The known locations are tried in order and the first executable file wins; the configured
    // program is used only when none of them fits.
    for (const QString& location : brewLocations) {
        const QFileInfo info(location);
        if (info.isFile() && info.isExecutable()) {
            brew = location;
            break;
        }
    }
    if (brew.isEmpty())
        brew = programs.brew;
    if (brew.isEmpty()) {
        setText(m_brewStatus, QStringLiteral("brew missing"));
        return;
    }
    QPointer<UtilityKit> self(this);
    // The job carries its own copy of the path, so it never reads the kit while running.
    const bool accepted = m_commands->request(
        QStringLiteral("brew"),
        [brew](UtilityProcessCancellation& token) {
            UtilityProcess::Options options;
            options.timeout = 15;
            options.outputLimit = kCommandOutputLimit;
            // No self-update and no analytics upload behind a status check.
            options.environment.insert(QStringLiteral("HOMEBREW_NO_AUTO_UPDATE"), QStringLiteral("1"));
            options.environment.insert(QStringLiteral("HOMEBREW_NO_ANALYTICS"), QStringLiteral("1"));
            return UtilityProcess::run(brew, {QStringLiteral("outdated"), QStringLiteral("--quiet")}, options, token);
        },
        [self](const UtilityProcessResult& result) {
            if (self)
                self->setText(self->m_brewStatus, brewOutdatedText(result));
        });
    // A refused request will bring no result of its own, so the waiting text is set only for an
    // accepted one.
    if (accepted)
        setText(m_brewStatus, QStringLiteral("Checking brew\u2026"));
}

// --- Capture, generators and identity ---------------------------------------------

QString UtilityKit::shotFileName(const QDateTime& moment)
{
    // The UTC form ends in Z, and its colons become hyphens: 07:08:09Z is written 07-08-09Z. Two
    // shots within one second get the same name here; writeShot numbers the second.
    QString stamp = moment.toUTC().toString(Qt::ISODate);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QStringLiteral("PierLane-") + stamp + QStringLiteral(".png");
}

// Returns the file name actually used, which can differ from the one asked for, or nothing when no
// file was written.
std::optional<QString> UtilityKit::writeShot(const QString& folder, const QString& name, const QImage& image)
{
    // A slash in the name could lead to another folder, so such a name is refused.
    if (image.isNull() || folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    // For "a.png" the names tried are "a.png", "a (2).png", "a (3).png" and so on up to "a
    // (1000).png".
    const QString stem = name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
    const QDir dir(folder);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString candidate = attempt == 1 ? stem + QStringLiteral(".png")
                                               : QStringLiteral("%1 (%2).png").arg(stem).arg(attempt);
        const QString path = dir.filePath(candidate);
        // Created exclusively: a shot (or anything else, a link included)
        // already under that name is never replaced.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Tells a taken name, which moves on to the next number, from other failures such as a
            // missing folder, which would repeat for every name. The link test is needed because
            // exists() is false for a dangling link.
            const QFileInfo taken(path);
            if (taken.exists() || taken.isSymLink())
                continue;
            return std::nullopt;
        }
        // The encoder writes through the file's buffer, so a full disk may show only at the flush;
        // the shot counts as written only after both succeed.
        if (image.save(&file, "PNG") && file.flush()) {
            file.close();
            return candidate;
        }
        // Only the file this call created is taken away again.
        file.close();
        file.remove();
        return std::nullopt;
    }
    return std::nullopt;
}

void UtilityKit::captureScreen()
{
    // The job holds a shared reference, so the capture object lives until the job ends even if the
    // kit goes first.
    const std::shared_ptr<ScreenCapture> screen = screenCapture;
    if (!screen) {
        setText(m_lastShot, kNotAvailable);
        return;
    }
    const QString folder = shotsFolderPath(shotsFolderReader);
    // Folder and name are settled at the request, so the stamp tells when the shot was asked for
    // and not when the file was written.
    const QString name = shotFileName(QDateTime::currentDateTimeUtc());
    QPointer<UtilityKit> self(this);
    const bool accepted = m_commands->request(
        QStringLiteral("capture"),
        [screen, folder, name](UtilityProcessCancellation& token) -> std::optional<QString> {
            if (token.isCancelled())
                return std::nullopt;
            // Cancellation is looked at before and after the grab; once writeShot has begun, the
            // file is finished.
            const QImage image = screen->grabScreen();
            if (image.isNull() || token.isCancelled())
                return std::nullopt;
            return writeShot(folder, name, image);
        },
        [self](const std::optional<QString>& written) {
            // No name covers a cancelled job, an empty grab and a failed write alike.
            if (self)
                self->setText(self->m_lastShot, written ? *written : QStringLiteral("Capture failed"));
        });
    if (accepted)
        setText(m_lastShot, QStringLiteral("Capturing\u2026"));
}

void UtilityKit::openShotsFolder()
{
    const QString folder = shotsFolderPath(shotsFolderReader);
    if (urlOpener)
        urlOpener(QUrl::fromLocalFile(folder));
    // Only the folder's last part is shown, such as "Desktop".
    setText(m_shotsStatus, QFileInfo(folder).fileName());
}

// Returns a null image for empty text and for text the encoder cannot fit into a code.
QImage UtilityKit::qrImage(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    // Version 0 lets the library choose the smallest code that fits. The bytes go in with their
    // length, so the text is encoded as UTF-8 data.
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return {};
    const int modules = code->width;
    // The quiet margin lies on both sides: a code of 21 modules gives (21 + 8) * 8 = 232 pixels.
    const int side = (modules + 2 * kQrQuietModules) * kQrModulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRgb dark = qRgb(0, 0, 0);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte tells a dark module.
            if (!(code->data[y * modules + x] & 1))
                continue;
            // The margin shifts each module: module 0 covers pixels 32 to 39.
            const int left = (x + kQrQuietModules) * kQrModulePixels;
            const int top = (y + kQrQuietModules) * kQrModulePixels;
            for (int row = top; row < top + kQrModulePixels; ++row) {
                // Format_RGB32 stores one QRgb per pixel, which is what lets the row be filled
                // through this pointer.
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(row));
                std::fill(line + left, line + left + kQrModulePixels, dark);
            }
        }
    }
    // The module bytes belong to the code, so it is freed only after the last of them is drawn.
    QRcode_free(code);
    return image;
}

void UtilityKit::makeQR()
{
    const ClipboardText clip = readClipboard();
    // Surrounding blanks and line breaks are not encoded, and a clipboard holding nothing else
    // counts as empty.
    const QString text = clip.text.trimmed();
    if (text.isEmpty()) {
        setText(m_qrStatus, kClipboardEmptyText);
        return;
    }
    const QImage image = qrImage(text);
    if (image.isNull()) {
        setText(m_qrStatus, QStringLiteral("Could not build QR"));
        return;
    }
    // The image is the clipboard's only content; a private item's markers
    // go with it, so the code of a password stays as private as the text.
    auto* data = new QMimeData;
    data->setImageData(image);
    for (const auto& [format, bytes] : clip.markers)
        data->setData(format, bytes);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    setText(m_qrStatus, QStringLiteral("QR copied"));
}

void UtilityKit::copyTimestamp()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    setText(m_lastStamp, stamp);
    copyToClipboard(stamp);
}

void UtilityKit::copyHostName()
{
    const QString name = QSysInfo::machineHostName();
    setText(m_hostName, name);
    copyToClipboard(name);
}

void UtilityKit::makeRandomHex()
{
    // The upper bound is exclusive, so the values run from 0 to FFFFFF, each 24-bit colour among
    // them.
    const quint32 value = QRandomGenerator::system()->bounded(0x1000000u);
    // Padded to six digits, so 255 gives "#0000FF".
    const QString hex = QStringLiteral("#") + QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
    setText(m_randomHex, hex);
    copyToClipboard(hex);
}

QString UtilityKit::shortUserName()
{
    // The account's own name, from the password database: the environment
    // may lack USER and LOGNAME (a service, a bare X session) or name
    // someone else after su, and the home folder's name is not the account.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The call returns 0 with a null result when the user has no entry, so both are tested. The
    // name points into the buffer and is copied into the QString before the buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name
        && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    // The last resort, when neither the database nor the environment gives a name.
    return QDir::home().dirName();
}

// --- The front folder ----------------------------------------------------------------
// An X11 session has no front file-manager window to ask: `frontFolderReader`
// stands in for it (the home folder by default).

QString UtilityKit::fileURI(const QString& text)
{
    const QString path = text.trimmed();
    // Only an absolute path becomes a URI; anything else gives the fixed text, which copyFileURI
    // keeps off the clipboard.
    if (!path.startsWith(QLatin1Char('/')) || path == noFolderText)
        return noFolderText;
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

void UtilityKit::refreshFinderPath()
{
    if (m_preview)
        return;
    QPointer<UtilityKit> self(this);
    m_snapshots->request(
        UtilitySnapshotWorker::Key::finder, 1,
        [reader = frontFolderReader] { return frontFolderAnswer(reader ? reader() : QDir::homePath()); },
        [self](const QString& path) {
            if (self)
                self->setText(self->m_finderPath, path);
        });
}

void UtilityKit::copyFinderPath()
{
    const QString folder = frontFolderAnswer(frontFolder());
    setText(m_finderPath, folder);
    // The shown path is updated in either case, but without a folder the clipboard keeps what it
    // held.
    if (folder != noFolderText)
        copyToClipboard(folder);
}

void UtilityKit::copyFileURI()
{
    const QString folder = frontFolderAnswer(frontFolder());
    setText(m_finderPath, folder);
    const QString uri = fileURI(folder);
    setText(m_fileURIStatus, uri);
    if (uri.startsWith(QLatin1String("file://")))
        copyToClipboard(uri);
}

void UtilityKit::revealFinderFolder()
{
    const QString folder = frontFolderAnswer(frontFolder());
    setText(m_finderPath, folder);
    if (!folder.startsWith(QLatin1Char('/'))) {
        setText(m_revealStatus, noFolderText);
        return;
    }
    // A handed-in revealer takes precedence over the platform's.
    if (folderRevealer)
        folderRevealer(folder);
    else if (fileReveal)
        fileReveal->reveal(folder);
    setText(m_revealStatus, folder);
}

void UtilityKit::openTerminalHere()
{
    const QString folder = frontFolderAnswer(frontFolder());
    setText(m_finderPath, folder);
    // Stricter than revealing: the folder must exist now, because it becomes the new process's
    // working directory.
    if (!folder.startsWith(QLatin1Char('/')) || !QFileInfo(folder).isDir()) {
        setText(m_terminalStatus, noFolderText);
        return;
    }
    if (programs.terminal.isEmpty()) {
        setText(m_terminalStatus, QStringLiteral("No terminal found"));
        return;
    }
    // Ended terminals are reaped by their handles; forget those.
    forgetEndedPrograms();
    // The folder is the terminal's working directory, never part of a
    // command line: no character of its name is ever interpreted. A
    // terminal outlives any deadline, so it is launched, not run bounded.
    ChildProcess::Options options;
    options.workingDirectory = folder;
    options.discardOutput = true;
    std::unique_ptr<ChildProcess> terminal = ChildProcess::start(programs.terminal, {}, options);
    if (!terminal) {
        setText(m_terminalStatus, QStringLiteral("Could not open a terminal"));
        return;
    }
    // The kit owns the handle from here on; forgetEndedPrograms drops it once the program has
    // ended.
    m_launched.push_back(std::move(terminal));
    setText(m_terminalStatus, folder);
}

// --- Ping ------------------------------------------------------------------------------

bool UtilityKit::looksSecret(const QString& text)
{
    return utilityReadouts::looksSensitive(text);
}


// Reduces clipboard text to a single host that ping may be given, or nothing. Callers must not
// pass on text that did not come through here.
std::optional<QString> UtilityKit::pingHost(const QString& text)
{
    QString host = text.trimmed();
    if (host.isEmpty() || host.size() > 255)
        return std::nullopt;
    const QUrl url(host, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        host = url.host();
    else if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // Checked after the unwrapping, since that can leave the host empty or bring a leading hyphen
    // to the front.
    if (host.isEmpty() || host.size() > kPingHostMaximum || host.startsWith(QLatin1Char('-')))
        return std::nullopt;
    // Addresses are tried before names, so a numeric address is not judged by the host name rules.
    if (isIPv4(host))
        return host;
    if (const std::optional<QString> address = ipv6(host))
        return address;
    return asciiHostName(host);
}

QString UtilityKit::pingText(const UtilityProcessResult& result)
{
    if (result.outcome == UtilityProcessOutcome::launchFailed)
        return QStringLiteral("Ping failed");
    static const QRegularExpression time(QStringLiteral("time[=<]([0-9.]+ ?ms)"));
    const QRegularExpressionMatch match = time.match(result.output);
    // Without a time in the output, the run's own success decides the text; with one, the time is
    // shown whatever the exit status was.
    if (!match.hasMatch())
        return result.succeeded() ? QStringLiteral("Reached") : QStringLiteral("No reply");
    QString text = match.captured(0);
    // "time=12.3 ms" is shown as "12.3 ms", while "time<1 ms" keeps its sign and becomes "<1 ms".
    text.replace(QStringLiteral("time="), QString());
    text.replace(QStringLiteral("time<"), QStringLiteral("<"));
    return text;
}

void UtilityKit::pingClipboardHost()
{
    // The host peek's text stands in when the clipboard holds no text.
    const QString fallback = m_hostPeek;
    const ClipboardText clip = readClipboard();
    // A private item (concealed, transient, a password manager's) or text
    // that looks like a secret is never sent anywhere, not even as a host
    // name to the resolver.
    std::optional<QString> host;
    const QString text = clip.text.trimmed().isEmpty() ? fallback : clip.text;
    if (!clip.concealed && !looksSecret(text))
        host = pingHost(text);
    if (!host) {
        setText(m_pingStatus, QStringLiteral("Copy a host"));
        return;
    }
    // Only a checked host name or address, after "--" so that it can never
    // be read as an option; -W is the reply time-out in seconds.
    const bool accepted = command(QStringLiteral("ping"), programs.ping,
                                  {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("2"),
                                   QStringLiteral("--"), *host},
                                  3, [](UtilityKit& kit, const UtilityProcessResult& result) {
                                      kit.setText(kit.m_pingStatus, pingText(result));
                                  });
    if (accepted)
        setText(m_pingStatus, QStringLiteral("Pinging\u2026"));
}

} // namespace pierlane
