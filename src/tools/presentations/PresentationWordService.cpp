/*
 * Turns a PPTX into a DOCX from bytes held in memory: perform() reads the source, has the package
 * checked, builds the outline from its XML parts, renders it and publishes the result. convert()
 * queues perform() on the worker and hands back the token that the running job polls. Part text is
 * reached through PackageParts, which outlineOf() asks for the slide order, then the
 * relationships, then the slides one by one, so all part reading shares one deadline. The steps
 * answer with variants, and the error is taken out before std::get reads the value.
 */
#include "tools/presentations/PresentationWordService.h"

#include "foundation/MonotonicClock.h"
#include "foundation/NumberedPublish.h"
#include "foundation/TaskCancellation.h"
#include "tools/conversion/FileConversionOutput.h"
#include "tools/presentations/PresentationPDFArchive.h"
#include "tools/presentations/PresentationPDFIO.h"
#include "tools/presentations/PresentationWordDocument.h"
#include "tools/presentations/PresentationWordXML.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>


namespace pierlane {

namespace {

// The most one package part may inflate to; the reader then takes at most
// as much XML text.
constexpr qint64 partOutputLimit = 1'048'576;

// A URL that is not a local file fails whatever extension is asked for, so perform() ends with
// `unsupported` before it reads or writes anything.
bool hasExtension(const QUrl& url, QStringView extension)
{
    if (!url.isLocalFile())
        return false;
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    return NumberedPublish::pathExtension(name).compare(extension, Qt::CaseInsensitive) == 0;
}

// The parts of one checked package, read on demand under the shared budget.
class PackageParts {
public:
    // `deadline` is a point on the settings' clock, not a duration. The archive, the settings and
    // the token are kept as references and must outlive this object; the member entries are copied
    // into the hash.
    PackageParts(const QByteArray& archive, const QList<PresentationPDFArchive::Member>& members, double deadline,
                 const PresentationWordService::Settings& settings, const TaskCancellation& cancellation)
        : m_archive(archive), m_deadline(deadline), m_settings(settings), m_cancellation(cancellation)
    {
        for (const PresentationPDFArchive::Member& member : members)
            m_members.insert(member.name, member);
    }

    // The text of the part at `path`. Package part names compare without
    // regard to case, as the member set holds them; the name is only ever
    // looked up, never handed to another program.
    PresentationResult<QString> text(const QString& path) const
    {
        if (m_cancellation.isCancelled())
            return PresentationPDFError::cancelled;
        // Only the requested path is lowered, so the lookup relies on member names that are lower
        // case already: "ppt/slides/Slide1.xml" is sought as "ppt/slides/slide1.xml".
        const auto member = m_members.constFind(path.toLower());
        // A part the package does not have makes it unreadable; it says
        // nothing about time.
        if (member == m_members.cend())
            return PresentationPDFError::malformed;
        // Reaching the deadline exactly counts as too late. The clock is read before a part is
        // inflated and not during it, so a part begun in time is still finished.
        if (!(m_settings.clock() < m_deadline))
            return PresentationPDFError::timedOut;
        auto bytes = PresentationPDFArchive::extract(m_archive, *member, partOutputLimit, &m_cancellation);
        // Looked at before the bytes, so that an extraction cut short by the token is reported as
        // `cancelled` and not as a malformed package.
        if (m_cancellation.isCancelled())
            return PresentationPDFError::cancelled;
        const QByteArray* data = std::get_if<QByteArray>(&bytes);
        if (!data || data->isEmpty())
            return PresentationPDFError::malformed;
        // Stateless makes a sequence cut off at the end of the data an error too, instead of being
        // held back for a next call that never comes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = decoder.decode(*data);
        if (decoder.hasError())
            return PresentationPDFError::malformed;
        return decoded;
    }

    PresentationResult<PresentationWordXML> parsed(const QString& path, PresentationWordXML::Mode mode) const
    {
        auto part = text(path);
        if (const auto* error = std::get_if<PresentationPDFError>(&part))
            return *error;
        return PresentationWordXML::parse(std::get<QString>(part), mode);
    }

private:
    const QByteArray& m_archive;
    QHash<QString, PresentationPDFArchive::Member> m_members;
    double m_deadline;
    const PresentationWordService::Settings& m_settings;
    const TaskCancellation& m_cancellation;
};

// One failing part ends the whole outline with that part's error; a partial outline is never
// returned.
PresentationResult<PresentationWordOutline> outlineOf(const PackageParts& parts, const TaskCancellation& cancellation)
{
    using Mode = PresentationWordXML::Mode;
    auto order = parts.parsed(QStringLiteral("ppt/presentation.xml"), Mode::order);
    if (const auto* error = std::get_if<PresentationPDFError>(&order))
        return *error;
    auto relationships = parts.parsed(QStringLiteral("ppt/_rels/presentation.xml.rels"), Mode::relationships);
    if (const auto* error = std::get_if<PresentationPDFError>(&relationships))
        return *error;
    const QStringList& slides = std::get<PresentationWordXML>(order).order();
    const QHash<QString, QString>& paths = std::get<PresentationWordXML>(relationships).relationships();
    // A presentation that lists no slides gets the same error as one with too many, so no empty
    // document is written.
    if (slides.isEmpty() || slides.size() > PresentationWordXML::maximumSlides)
        return PresentationPDFError::tooLarge;

    PresentationWordOutline outline;
    for (qsizetype index = 0; index < slides.size(); ++index) {
        // The relationship reader passes over targets that are external or outside the slides
        // folder. A listed slide with such a target is therefore not found here, and the
        // conversion fails instead of silently dropping the slide.
        const auto path = paths.constFind(slides[index]);
        if (path == paths.cend())
            return PresentationPDFError::malformed;
        auto slide = parts.parsed(*path, Mode::slide);
        if (const auto* error = std::get_if<PresentationPDFError>(&slide))
            return *error;
        const QString& text = std::get<PresentationWordXML>(slide).text();
        // The cap is on the slides' text; headings and breaks do not count.
        if (outline.length() + text.size() >= PresentationWordService::maximumDocumentCharacters)
            return PresentationPDFError::tooLarge;
        // The number is the position in the declared order, not the one in the part's name: if the
        // first identifier leads to "slide7.xml", its heading is still "Slide 1". The line break
        // is appended in the heading style because a paragraph takes the style of the break that
        // ends it.
        outline.append(QStringLiteral("Slide ") + QString::number(index + 1) + QLatin1Char('\n'),
                       PresentationWordOutline::Style::heading);
        // Slide text that is not empty already ends with a break, so "A\n" becomes "A\n\n\n": the
        // paragraph "A" and two empty ones before the next heading.
        outline.append(text + QStringLiteral("\n\n"), PresentationWordOutline::Style::body);
    }
    if (cancellation.isCancelled())
        return PresentationPDFError::cancelled;
    return outline;
}

PresentationFailure failureOf(PresentationPDFError error)
{
    return error;
}

} // namespace

PresentationWordService::PresentationWordService(QObject* parent) : PresentationWordService(Settings{}, parent) {}

// Fills in whatever the caller left empty, so the copy of the settings that convert() gives each
// job has a folder and a callable clock.
PresentationWordService::PresentationWordService(Settings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings))
{
    if (m_settings.temporaryFolder.isEmpty())
        m_settings.temporaryFolder = QDir::tempPath();
    if (!m_settings.clock)
        m_settings.clock = monotonicSeconds;
    m_queue.setObjectName(QStringLiteral("local.pierlane.presentation-word"));
}

PresentationWordService::~PresentationWordService() = default;

std::shared_ptr<TaskCancellation> PresentationWordService::convert(const QUrl& source, const QUrl& destination,
                                                                   std::function<void(PresentationWordOutcome)> done)
{
    auto cancellation = std::make_shared<TaskCancellation>();
    // The job captures copies and the shared token, not `this`, so it reads no member of the
    // service while it runs on the worker.
    m_queue.submit(
        [source, destination, cancellation, settings = m_settings] {
            return perform(source, destination, *cancellation, settings);
        },
        [done = std::move(done)](PresentationWordOutcome outcome) {
            if (done)
                done(std::move(outcome));
        });
    return cancellation;
}

// Applies no defaults of its own: a direct caller must pass settings with a clock set, since
// calling an empty std::function throws. Nothing is created for the destination until the complete
// document is in memory.
PresentationWordOutcome PresentationWordService::perform(const QUrl& source, const QUrl& destination,
                                                         const TaskCancellation& cancellation,
                                                         const Settings& settings)
{
    // Names that pass both extension checks never match; the comparison
    // states the rule, and the writer could not replace the source anyway.
    if (!hasExtension(source, u"pptx") || !hasExtension(destination, u"docx")
        || QDir::cleanPath(source.toLocalFile()) == QDir::cleanPath(destination.toLocalFile()))
        return failureOf(PresentationPDFError::unsupported);

    const PresentationWorkFolder work(settings.temporaryFolder, "PierLane-Word-");
    if (!work.isMade())
        return PresentationOtherFailure{};

    auto read = PresentationPDFIO::read(source.toLocalFile(), PresentationWordService::maximumPresentationBytes,
                                        &cancellation);
    if (const auto* error = std::get_if<PresentationPDFError>(&read))
        return failureOf(*error);
    const QByteArray& bytes = std::get<QByteArray>(read);
    // The private copy holds the package exactly as it was checked, in a
    // folder no one else may enter; the parts are read from the same bytes
    // in memory, so no name from inside the package reaches another program.
    if (work.writeCopy(QStringLiteral("slides.pptx"), bytes).isEmpty())
        return PresentationOtherFailure{};

    // The member list and the package check are both taken from the same bytes, and both must
    // succeed before any part is inflated.
    auto members = PresentationPDFArchive::members(bytes, &cancellation);
    if (const auto* error = std::get_if<PresentationPDFError>(&members))
        return failureOf(*error);
    if (const std::optional<PresentationPDFError> refused = PresentationPDFArchive::validate(bytes, &cancellation))
        return failureOf(*refused);

    // The budget starts here, so reading and checking the source do not use it up. With the clock
    // at 500.0 the deadline is 520.0: a part requested at 519.9 is still read, one at 520.0 is
    // `timedOut`. `parts` refers to `bytes`, which lives inside `read` until this function
    // returns.
    const PackageParts parts(bytes, std::get<QList<PresentationPDFArchive::Member>>(members),
                             settings.clock() + partReadingBudgetSeconds, settings, cancellation);
    auto outline = outlineOf(parts, cancellation);
    if (const auto* error = std::get_if<PresentationPDFError>(&outline))
        return failureOf(*error);
    // Rendering takes no token; a cancel during it is noticed at the latest by the check after
    // append().
    const std::optional<QByteArray> document
        = PresentationWordDocument::docx(std::get<PresentationWordOutline>(outline));
    if (!document)
        return PresentationOtherFailure{};

    auto output = FileConversionOutput::create(QFileInfo(destination.toLocalFile()).absolutePath(),
                                               maximumDocumentBytes, &cancellation);
    if (std::holds_alternative<FileConversionCancelled>(output))
        return failureOf(PresentationPDFError::cancelled);
    if (std::holds_alternative<FileConversionError>(output))
        return PresentationOtherFailure{};
    FileConversionOutput& writer = *std::get<std::unique_ptr<FileConversionOutput>>(output);
    const FileConversionOutput::Done appended = writer.append(*document);
    // The token is read directly as well, since it may be set after append() last looked at it.
    // Cancellation also takes precedence over a write error.
    if (cancellation.isCancelled() || std::holds_alternative<FileConversionCancelled>(appended))
        return failureOf(PresentationPDFError::cancelled);
    if (std::holds_alternative<FileConversionError>(appended))
        return PresentationOtherFailure{};
    auto published = writer.publish(destination.toLocalFile());
    // From here only publish()'s own answer counts: a token set once the file is in place does not
    // turn a published document into `cancelled`.
    if (std::holds_alternative<FileConversionCancelled>(published))
        return failureOf(PresentationPDFError::cancelled);
    if (std::holds_alternative<FileConversionError>(published))
        return PresentationOtherFailure{};
    // Built from the name publish() answers, which can differ from the requested destination.
    return QUrl::fromLocalFile(std::get<QString>(published));
}

} // namespace pierlane
