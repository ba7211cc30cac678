/*
 * Carries one conversion from the caller through the serial worker and back. convert() queues
 * perform() and takes its outcome in a second callback, which posts the notification before it
 * calls `done`. perform() goes from cheap tests to costly steps: the URLs, the program, a work
 * folder, the bounded read, the validation of those bytes, the run, then the check and publishing
 * of the PDF. A stage that fails returns its own error at once, so later stages rely on what
 * earlier ones established.
 */
#include "tools/presentations/PresentationPDFService.h"

#include "foundation/FileDescriptor.h"
#include "foundation/SerialWorker.h"
#include "foundation/TaskCancellation.h"
#include "platform/AppNotifications.h"
#include "platform/UtilityProcess.h"
#include "tools/presentations/PresentationPDFIO.h"
#include "tools/presentations/PresentationPDFRun.h"
#include "tools/presentations/PresentationPDFValidation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

bool isLocalHost(const QUrl& url)
{
    const QString host = url.host();
    return host.isEmpty() || host == u"localhost";
}

// The path with symbolic links resolved as far as it exists: a name not made
// yet keeps its name under its folder's resolved path.
QString resolvedPath(const QString& path)
{
    // canonicalFilePath() is empty for a missing file, which is usual for a destination. If
    // "/tmp/out" links to "/data", a new "/tmp/out/a.pdf" resolves to "/data/a.pdf"; with the
    // folder missing too, only the cleaned absolute path is left to compare.
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable();
}

// A folder of our own at `path`, owner only: made when missing (its parents
// as usual), refused when it is a link, not a folder or someone else's.
bool ensurePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    // An existing entry is no failure here; the lstat() below decides whether it may be used, and
    // lstat() looks at a link itself rather than at its target.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    // Covers a folder found with other permissions, and a umask that took bits from the new one:
    // 0755 is tightened to 0700.
    return (status.st_mode & 0777) == 0700 || ::chmod(encoded.constData(), 0700) == 0;
}

} // namespace

PresentationPDFService::PresentationPDFService(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_worker(std::make_unique<SerialWorker>())
{
    // One generation for the service's life: every conversion's outcome is
    // delivered, none is ever stale.
    m_worker->begin();
}

// Defined here, where SerialWorker is a complete type, as the unique_ptr's deleter requires.
// m_worker is declared last and so is destroyed before the environment its jobs read.
PresentationPDFService::~PresentationPDFService() = default;

QString PresentationPDFService::program() const
{
    // Tested again at each call, so a program removed since construction gives an empty path and
    // the conversion ends as `unavailable`.
    return isExecutableFile(m_environment.program) ? m_environment.program : QString();
}

QString PresentationPDFService::installedProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (isExecutableFile(found))
        return found;
    const QString bundled = QStringLiteral("/usr/lib/libreoffice/program/soffice");
    return isExecutableFile(bundled) ? bundled : QString();
}

QString PresentationPDFService::profileFolder() const
{
    if (!m_environment.profileFolder.isEmpty())
        return m_environment.profileFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/PierLane/LibreOffice");
}

void PresentationPDFService::convert(const QUrl& source, const QUrl& destination,
                                     std::shared_ptr<TaskCancellation> cancellation,
                                     std::function<void(PresentationConversion)> done)
{
    // perform() takes the cancellation by reference, so a null one is replaced by a fresh object
    // that no caller can cancel.
    if (!cancellation)
        cancellation = std::make_shared<TaskCancellation>();
    const QString sourceExtension = QFileInfo(source.path()).suffix().toLower();
    m_worker->submit(
        [this, source, destination, cancellation] { return perform(source, destination, *cancellation); },
        [this, sourceExtension, done = std::move(done)](PresentationConversion outcome) {
            // A QString in the outcome means a published PDF; failures and cancellations post
            // nothing.
            if (std::holds_alternative<QString>(outcome) && m_environment.notifications)
                m_environment.notifications->post(
                    QString::fromLatin1(PresentationPDFNotifications::didExport), {},
                    {{QStringLiteral("sourceExtension"), sourceExtension},
                     {QStringLiteral("outputExtension"), QStringLiteral("pdf")}});
            if (done)
                done(std::move(outcome));
        });
}

PresentationConversion PresentationPDFService::perform(const QUrl& source, const QUrl& destination,
                                                       TaskCancellation& cancellation) const
{
    if (cancellation.isCancelled())
        return PresentationPDFError::cancelled;
    if (!PresentationPDFSelection::accepts({source}))
        return PresentationPDFError::unsupported;
    const QString destinationPath = destination.toLocalFile();
    // Comparing resolved paths also catches a ".pdf" name that is a link to the presentation
    // itself.
    if (!destination.isLocalFile() || !isLocalHost(destination)
        || QFileInfo(destination.path()).suffix().toLower() != u"pdf"
        || resolvedPath(destinationPath) == resolvedPath(source.toLocalFile()))
        return PresentationPDFError::destination;
    const QString office = program();
    if (office.isEmpty())
        return PresentationPDFError::unavailable;

    const QString temporary = m_environment.temporaryFolder.isEmpty() ? QDir::tempPath()
                                                                      : m_environment.temporaryFolder;
    // Made without parents and for the owner alone; a refusal is the
    // system's own failure.
    const PresentationWorkFolder work(temporary, workFolderPrefix);
    if (!work.isMade())
        return PresentationOtherFailure{};

    const QString extension = QFileInfo(source.path()).suffix().toLower();
    // LibreOffice names its output after the input's base name, so "Presentation.pptx" becomes
    // "Presentation.pdf". This path and the copy's name below must keep the same base.
    const QString pdfPath = work.path() + QStringLiteral("/Presentation.pdf");

    PresentationResult<QByteArray> read = PresentationPDFIO::read(
        source.toLocalFile(), PresentationPDFLimits::maximumPresentationBytes, &cancellation);
    if (const auto* error = std::get_if<PresentationPDFError>(&read))
        return *error;
    const QByteArray bytes = std::get<QByteArray>(std::move(read));
    const QString copyPath = work.writeCopy(QStringLiteral("Presentation.") + extension, bytes);
    if (copyPath.isEmpty())
        return PresentationOtherFailure{};
    // The bytes tested are the ones just written to the copy, so a change to the user's file after
    // the read does not reach the suite. This must stay ahead of the run, which hands the copy to
    // another program.
    if (const auto refused = PresentationPDFValidation::validate(bytes, extension, &cancellation))
        return *refused;
    if (cancellation.isCancelled())
        return PresentationPDFError::cancelled;
    if (!ensurePrivateFolder(profileFolder()))
        return PresentationOtherFailure{};

    UtilityProcess::Options options;
    options.timeout = m_environment.timeoutSeconds > 0 ? m_environment.timeoutSeconds : PresentationPDFRun::timeoutSeconds;
    options.outputLimit = PresentationPDFRun::outputLimit;
    options.workingDirectory = work.path();
    options.addressSpaceLimit = PresentationPDFRun::addressSpaceLimit;
    // Both are declared outside the block: `kill` holds a reference to `run` and must go first,
    // while `result` is still needed afterwards.
    UtilityProcessCancellation run;
    UtilityProcessResult result;
    {
        // A cancel from any thread kills the suite's whole group at once.
        const TaskCancellation::Registration kill = cancellation.onCancel([&run] { run.cancel(); });
        result = UtilityProcess::run(office, PresentationPDFRun::arguments(profileFolder(), work.path(), copyPath),
                                     options, run);
    }
    if (const auto failed = PresentationPDFRun::check(PresentationPDFRun::resultWord(result, QFileInfo::exists(pdfPath))))
        return *failed;
    // Catches a cancel that came after the suite had already exited, when the word was still OK.
    if (cancellation.isCancelled())
        return PresentationPDFError::cancelled;

    PresentationResult<QByteArray> pdf = PresentationPDFIO::read(pdfPath, PresentationPDFLimits::maximumPDFBytes,
                                                                 &cancellation);
    if (const auto* error = std::get_if<PresentationPDFError>(&pdf))
        return *error;
    const QByteArray pdfBytes = std::get<QByteArray>(std::move(pdf));
    if (const auto invalid = PresentationPDFIO::validatePDF(pdfBytes, *m_environment.pdfEngine))
        return *invalid;
    // The returned path is the one to report, as it may differ from `destination` when that name
    // is taken.
    PresentationResult<QString> published = PresentationPDFIO::publish(pdfBytes, destination, &cancellation);
    if (const auto* error = std::get_if<PresentationPDFError>(&published))
        return *error;
    return std::get<QString>(published);
}

} // namespace pierlane
