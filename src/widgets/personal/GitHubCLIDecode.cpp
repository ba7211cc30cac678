// The parts of the command-line client that start no process: the fixed
// arguments, the executable search and the strict decoder of gh's output.

#include "widgets/personal/GitHubCLI.h"

#include "widgets/personal/GitHubClient.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace pierlane {

namespace {

// The reader's own sentence for text that is not JSON.
const char* const notJsonSentence = "The data couldn’t be read because it isn’t in the correct format.";

} // namespace

QStringList GitHubCLI::arguments()
{
    return {QStringLiteral("api"), QStringLiteral("--hostname"), QStringLiteral("github.com"), QStringLiteral("graphql"),
            QStringLiteral("-f"),
            QStringLiteral("query=query{viewer{login contributionsCollection{contributionCalendar{"
                           "totalContributions weeks{contributionDays{date contributionCount}}}}}}")};
}

QHash<QString, QString> GitHubCLI::environmentOverrides()
{
    return {{QStringLiteral("GH_PROMPT_DISABLED"), QStringLiteral("1")}, {QStringLiteral("GH_PAGER"), QStringLiteral("cat")}};
}

std::optional<QString> GitHubCLI::findExecutable(const QStringList& searchPath)
{
    for (const QString& folder : searchPath) {
        if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
            continue; // a relative entry would depend on the working folder
        const QFileInfo candidate(QDir(folder).filePath(QStringLiteral("gh")));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

std::variant<GitHubCLI::Account, GitHubFailure> GitHubCLI::decode(const QByteArray& bytes)
{
    const GitHubFailure invalid = GitHubFailure::of(GitHubError::invalidResponse());
    if (bytes.size() > GitHubClient::maximumReplyBytes)
        return invalid;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return GitHubFailure::withMessage(QString::fromUtf8(notJsonSentence));
    if (!document.isObject() || document.object().isEmpty())
        return invalid;
    const QJsonObject top = document.object();
    // A reply that reports GraphQL errors is refused even when it carries data.
    if (top.contains(QStringLiteral("errors")))
        return invalid;
    const QJsonValue data = top.value(QStringLiteral("data"));
    if (!data.isObject())
        return invalid;
    const QJsonValue viewer = data.toObject().value(QStringLiteral("viewer"));
    if (!viewer.isObject())
        return invalid;
    const QJsonValue login = viewer.toObject().value(QStringLiteral("login"));
    if (!login.isString() || !GitHubClient::validUsername(login.toString()))
        return invalid;

    QJsonObject wrappedData;
    wrappedData.insert(QStringLiteral("user"), viewer);
    QJsonObject wrapped;
    wrapped.insert(QStringLiteral("data"), wrappedData);
    std::optional<ContributionCalendar> calendar =
        GitHubClient::decode(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
    if (!calendar)
        return invalid;
    return Account{login.toString(), std::move(*calendar)};
}

} // namespace pierlane
