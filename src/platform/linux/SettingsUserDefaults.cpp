#include "platform/linux/SettingsUserDefaults.h"

#include "foundation/AtomicFile.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

// QSettings treats '/' and '\' as group separators; escape them (and the
// escape character itself) so that every key is one flat name.
QString storedKey(const QString& key)
{
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%'))
            escaped += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            escaped += QLatin1String("%2F");
        else if (c == QLatin1Char('\\'))
            escaped += QLatin1String("%5C");
        else
            escaped += c;
    }
    return escaped;
}

bool isScalar(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

// Whether writing `next` over `stored` would leave the same text in the file:
// values read back from the file are text, so a bool true and the text "true"
// are the same stored value.
bool sameStoredValue(const QVariant& stored, const QVariant& next)
{
    if (stored == next)
        return true;
    return isScalar(stored) && isScalar(next) && stored.toString() == next.toString();
}

// How long a burst of changes gathers before the file is written: long
// enough that the launch's first frame is on the screen before its first
// write, short enough that a change is on disk a moment later.
constexpr std::chrono::milliseconds writeDelay{250};

// The longest line (one key and its value) a launch reads. The longest the
// program writes is the script reader's text, 50,000 characters of at most a
// letter and 30 marks each, a few megabytes escaped; anything longer came
// from elsewhere, and QSettings would hold the whole file several times over
// in memory and parse it on the main thread.
constexpr qint64 longestLine = 8 * 1024 * 1024;

// Sets aside, once, a file that holds lines over the longest: the file keeps
// its bytes under a new name beside it ("defaults.ini.set-aside-" and the
// time), and the file read in its place holds its other lines. A file
// within the size is read as it is, without a scan.
void setAsideOversizeLines(const QString& path)
{
    QFile file(path);
    if (file.size() <= longestLine || !file.open(QIODevice::ReadOnly))
        return;
    QByteArray kept;
    QStringList dropped;
    QByteArray line;
    bool overlong = false;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 read = file.readLine(chunk, sizeof chunk);
        if (read <= 0 && line.isEmpty() && !overlong)
            break;
        const bool ends = read <= 0 || chunk[read - 1] == '\n';
        if (!overlong && read > 0) {
            line.append(chunk, read);
            if (line.size() > longestLine) {
                overlong = true;
                const qsizetype equals = line.indexOf('=');
                dropped << QString::fromUtf8(line.left(equals < 0 ? 80 : std::min<qsizetype>(equals, 80)));
                line.clear();
            }
        }
        if (ends) {
            if (!overlong)
                kept += line;
            line.clear();
            overlong = false;
            if (read <= 0)
                break;
        }
    }
    file.close();
    if (dropped.isEmpty())
        return;
    const QString aside = path + QStringLiteral(".set-aside-")
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!AtomicFile::publishNoReplace(path, aside)) {
        qWarning().noquote() << QStringLiteral("%1 holds values over %2 MiB (%3) and could not be set aside; "
                                               "it is read as it is")
                                    .arg(path, QString::number(longestLine / (1024 * 1024)), dropped.join(u", "));
        return;
    }
    AtomicFile::write(path, kept);
    qWarning().noquote() << QStringLiteral("%1 held values over %2 MiB (%3), left out of this launch; "
                                           "the whole file is kept as %4")
                                .arg(path, QString::number(longestLine / (1024 * 1024)), dropped.join(u", "), aside);
}

// The file holds the user's own text (the script reader's script, notes),
// so only its owner may read it. QSettings rewrites it through a save file
// that takes the old file's mode, and makes a new one under the umask: a
// missing file is made 0600 just before the first write, and a file an older
// version left readable by others is narrowed. A link is never followed to
// change the mode of what it points at.
void keepPrivate(const QString& path, bool create)
{
    if (create)
        QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        (void)::fchmod(fd, info.st_mode & 0700);
    ::close(fd);
}

// What the constructor reads: the file as it stands, made ready first.
QString readyToRead(const QString& path)
{
    setAsideOversizeLines(path);
    keepPrivate(path, false);
    return path;
}

} // namespace

SettingsUserDefaults::SettingsUserDefaults(const QString& filePath, QObject* parent)
    : UserDefaults(parent)
    , m_settings(std::make_unique<QSettings>(readyToRead(filePath.isEmpty() ? defaultFilePath() : filePath),
                                             QSettings::IniFormat))
{
    m_write.setSingleShot(true);
    m_write.setTimerType(Qt::CoarseTimer);
    m_write.setInterval(writeDelay);
    connect(&m_write, &QTimer::timeout, this, &SettingsUserDefaults::write);
    // QSettings would write on the loop's very next pass by itself; the
    // write waits for the burst's timer instead.
    m_settings->installEventFilter(this);
}

SettingsUserDefaults::~SettingsUserDefaults()
{
    // Whatever is still pending reaches the file now.
    write();
}

void SettingsUserDefaults::write()
{
    if (m_changed)
        keepPrivate(m_settings->fileName(), true);
    m_changed = false;
    m_settings->sync();
}

bool SettingsUserDefaults::synchronize()
{
    m_write.stop();
    write();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // QSettings keeps reporting a failed write even once the file can be
    // written again: a fresh writer over the same file, holding the same
    // values, tells whether they can be stored now.
    auto fresh = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
    const QStringList keys = m_settings->allKeys();
    for (const QString& key : fresh->allKeys()) {
        if (!keys.contains(key))
            fresh->remove(key);
    }
    for (const QString& key : keys)
        fresh->setValue(key, m_settings->value(key));
    fresh->sync();
    if (fresh->status() != QSettings::NoError)
        return false;
    fresh->installEventFilter(this);
    m_settings = std::move(fresh);
    return true;
}

bool SettingsUserDefaults::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<QSettings*>(watched) && event->type() == QEvent::UpdateRequest)
        return true;
    return UserDefaults::eventFilter(watched, event);
}

void SettingsUserDefaults::scheduleWrite()
{
    // Without an event loop on this thread (the modes that run before any
    // application object) nothing would ever come back to write: now.
    m_changed = true;
    if (!QAbstractEventDispatcher::instance(thread())) {
        write();
        return;
    }
    if (!m_write.isActive())
        m_write.start();
}

QString SettingsUserDefaults::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/PierLane/defaults.ini");
}

QString SettingsUserDefaults::filePath() const
{
    return m_settings->fileName();
}

QVariant SettingsUserDefaults::value(const QString& key) const
{
    if (key.isEmpty())
        return {};
    return m_settings->value(storedKey(key));
}

bool SettingsUserDefaults::contains(const QString& key) const
{
    return !key.isEmpty() && m_settings->contains(storedKey(key));
}

void SettingsUserDefaults::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return;
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QString stored = storedKey(key);
    const bool unchanged = m_settings->contains(stored) && sameStoredValue(m_settings->value(stored), value);
    m_settings->setValue(stored, value);
    scheduleWrite();
    if (!unchanged)
        emit changed(key);
}

void SettingsUserDefaults::remove(const QString& key)
{
    if (key.isEmpty())
        return;
    const QString stored = storedKey(key);
    if (!m_settings->contains(stored))
        return;
    m_settings->remove(stored);
    scheduleWrite();
    emit changed(key);
}

} // namespace pierlane
