#include "agents/T3ReplyCLIPairing.h"

#include "widgets/utility/UtilityProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>

#include <unistd.h>

namespace pierlane {

namespace {

const QString pairingLinePrefix = QStringLiteral("Pairing URL: ");
constexpr qsizetype longestToken = 16384;

class CLIPairingRequest : public T3ReplyPairingRequest {
public:
    void cancel() override { cancelled = true; }
    std::atomic<bool> cancelled = false;
};

[[noreturn]] void fail(T3ReplyError error)
{
    throw T3ReplyException(error);
}

bool isLineEnd(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028'
        || c == U'\u2029';
}

// The lines of `text` at every kind of line end, empty ones dropped.
QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (isLineEnd(c.unicode())) {
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool hasControlOrFormat(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// The scheme and authority of a URL as the tool wrote them, before anything
// normalises the host: the path, query and fragment cut off.
QString schemeAndAuthority(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    if (!QStringView(text).mid(colon + 1).startsWith(QLatin1String("//")))
        return text.left(colon + 1);
    qsizetype end = colon + 3;
    while (end < text.size() && text[end] != QLatin1Char('/') && text[end] != QLatin1Char('?')
           && text[end] != QLatin1Char('#'))
        ++end;
    return text.left(end);
}

} // namespace

T3ReplyCLIPairing::T3ReplyCLIPairing(QObject* parent)
    : T3ReplyCLIPairing(Options{}, parent)
{
}

T3ReplyCLIPairing::T3ReplyCLIPairing(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_lifetime(std::make_shared<UtilityProcessLifetime>())
{
}

T3ReplyCLIPairing::~T3ReplyCLIPairing()
{
    m_lifetime->cancelAll(true);
}

QString T3ReplyCLIPairing::toolPath(const QString& homeFolder)
{
    return homeFolder + QStringLiteral("/.t3/bin/t3");
}

QStringList T3ReplyCLIPairing::arguments()
{
    return {QStringLiteral("pair"),  QStringLiteral("--scope"), QStringLiteral("orchestration:read"),
            QStringLiteral("--scope"), QStringLiteral("orchestration:operate"), QStringLiteral("--ttl"),
            QStringLiteral("5m"),    QStringLiteral("--label"), QStringLiteral("PierLane replies")};
}

QHash<QString, QString> T3ReplyCLIPairing::environmentOverrides(const QString& homeFolder)
{
    return {{QStringLiteral("T3CODE_HOME"), homeFolder + QStringLiteral("/.t3")}};
}

T3ReplyCLIPairing::Capture T3ReplyCLIPairing::capture(const QString& tool, const QString& homeFolder,
                                                      const Options& options,
                                                      const std::shared_ptr<UtilityProcessLifetime>& lifetime)
{
    Capture capture;
    if (tool.isEmpty() || ::access(QFile::encodeName(tool).constData(), X_OK) != 0) {
        capture.error = T3ReplyError::pairingFailed;
        return capture;
    }
    auto token = std::make_shared<UtilityProcessCancellation>();
    if (!lifetime->insert(token)) {
        capture.cancelled = true;
        return capture;
    }
    UtilityProcess::Options run;
    run.timeout = options.deadline;
    run.outputLimit = outputLimit;
    run.environment = environmentOverrides(homeFolder);
    run.wholeEnvironment = true;
    run.rawOutput = true;
    run.terminationGraceMilliseconds = options.terminationGraceMilliseconds;
    const UtilityProcessResult result = UtilityProcess::run(tool, arguments(), run, *token);
    lifetime->remove(token);
    switch (result.outcome) {
    case UtilityProcessOutcome::exited:
        if (result.status == 0)
            capture.output = result.bytes;
        else
            capture.error = T3ReplyError::pairingFailed;
        break;
    case UtilityProcessOutcome::launchFailed:
        capture.launchError = result.launchError.isEmpty() ? QStringLiteral("Could not start %1").arg(tool)
                                                           : result.launchError;
        break;
    case UtilityProcessOutcome::cancelled:
        capture.cancelled = true;
        break;
    case UtilityProcessOutcome::timedOut:
    case UtilityProcessOutcome::outputLimit:
    case UtilityProcessOutcome::readFailed:
        capture.error = T3ReplyError::pairingFailed;
        break;
    }
    return capture;
}

QString T3ReplyCLIPairing::parse(const QByteArray& output, const T3ReplyEndpoint& endpoint)
{
    if (output.size() > outputLimit)
        fail(T3ReplyError::pairingFailed);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(output);
    if (decoder.hasError())
        fail(T3ReplyError::pairingFailed);

    QString pairingLine;
    int found = 0;
    for (const QString& line : nonEmptyLines(text)) {
        if (line.startsWith(pairingLinePrefix)) {
            pairingLine = line;
            ++found;
        }
    }
    if (found != 1)
        fail(T3ReplyError::pairingFailed);

    // Not trimmed: a blank around the URL makes it unparsable.
    const QString written = pairingLine.mid(pairingLinePrefix.size());
    const QUrl url(written, QUrl::StrictMode);
    if (written.isEmpty() || !url.isValid())
        fail(T3ReplyError::pairingFailed);
    if (url.path() != QStringLiteral("/pair"))
        fail(T3ReplyError::pairingFailed);
    // A token offered in a query would be sent on by anything that logs URLs.
    if (url.hasQuery() || !url.hasFragment())
        fail(T3ReplyError::pairingFailed);
    const QList<std::pair<QString, QString>> items
        = QUrlQuery(url.fragment(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded);
    if (items.size() != 1 || items.front().first != QStringLiteral("token"))
        fail(T3ReplyError::pairingFailed);
    const QString token = items.front().second;
    const qsizetype bytes = token.toUtf8().size();
    if (bytes < 1 || bytes > longestToken || hasControlOrFormat(token))
        fail(T3ReplyError::pairingFailed);

    // The address is checked as the tool wrote it, so that no other way of
    // writing a loopback address slips through a normalising parser.
    const QString address = schemeAndAuthority(written);
    if (address.isEmpty())
        fail(T3ReplyError::invalidEndpoint);
    const std::optional<T3ReplyEndpoint> printed = T3ReplyEndpoint::parse(address);
    if (!printed || printed->url() != endpoint.url())
        fail(T3ReplyError::invalidEndpoint);
    return token;
}

std::shared_ptr<T3ReplyPairingRequest> T3ReplyCLIPairing::credential(const T3ReplyEndpoint& endpoint, Handler done)
{
    auto request = std::make_shared<CLIPairingRequest>();
    const QString home = m_options.homeFolder.isEmpty() ? QDir::homePath() : m_options.homeFolder;
    const QString tool = toolPath(home);
    QPointer<T3ReplyCLIPairing> guard(this);
    QThreadPool::globalInstance()->start([request, guard, done = std::move(done), endpoint, home, tool,
                                          options = m_options, lifetime = m_lifetime]() mutable {
        const Capture captured = capture(tool, home, options, lifetime);
        T3ReplyPairingOutcome outcome;
        if (captured.cancelled) {
            outcome.cancelled = true;
        } else if (captured.error) {
            outcome.error = captured.error;
        } else if (!captured.launchError.isEmpty()) {
            outcome.launchError = captured.launchError;
        } else {
            try {
                outcome.token = parse(captured.output, endpoint);
            } catch (const T3ReplyException& error) {
                outcome.error = error.error();
            }
        }
        // Handed to the application object, which outlives every pairing;
        // the pairing itself is only looked at on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [request, guard, done = std::move(done), outcome = std::move(outcome)]() mutable {
                if (!guard)
                    return;
                if (request->cancelled)
                    outcome = T3ReplyPairingOutcome{QString(), std::nullopt, QString(), true};
                if (done)
                    done(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
    return request;
}

} // namespace pierlane
