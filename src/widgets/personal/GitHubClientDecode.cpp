// The parts of the GraphQL client that need no network: the request body,
// the user-name rule and the strict reply decoder.

#include "widgets/personal/GitHubClient.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pierlane {

QString GitHubClient::query()
{
    return QStringLiteral("query($login:String!){user(login:$login){contributionsCollection{contributionCalendar{"
                          "totalContributions weeks{contributionDays{date contributionCount}}}}}}");
}

QByteArray GitHubClient::requestBody(const QString& username)
{
    QJsonObject variables;
    variables.insert(QStringLiteral("login"), username);
    QJsonObject body;
    body.insert(QStringLiteral("query"), query());
    body.insert(QStringLiteral("variables"), variables);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

bool GitHubClient::validUsername(const QString& username)
{
    const QByteArray bytes = username.toUtf8();
    // Every accepted byte is ASCII, so the character count is the byte count.
    if (bytes.isEmpty() || bytes.size() > 39)
        return false;
    if (bytes.front() == '-' || bytes.back() == '-' || bytes.contains("--"))
        return false;
    for (const char c : bytes) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-')
            return false;
    }
    return true;
}

std::optional<ContributionCalendar> GitHubClient::decode(const QByteArray& bytes)
{
    if (bytes.size() > maximumReplyBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // "data" and "user" may be absent or null in the envelope, but then there
    // is no calendar; the members below them are required.
    const QJsonValue data = document.object().value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue user = data.toObject().value(QStringLiteral("user"));
    if (!user.isObject())
        return std::nullopt;
    const QJsonValue collection = user.toObject().value(QStringLiteral("contributionsCollection"));
    if (!collection.isObject())
        return std::nullopt;
    std::optional<ContributionCalendar> calendar =
        ContributionCalendar::fromJson(collection.toObject().value(QStringLiteral("contributionCalendar")));
    if (!calendar)
        return std::nullopt;
    const QList<ContributionDay> days = calendar->days();
    for (const ContributionDay& day : days) {
        if (day.contributionCount < 0)
            return std::nullopt;
    }
    if (days.size() > maximumDays)
        return std::nullopt;
    return calendar;
}

std::optional<GitHubError> GitHubClient::checkHead(int status, qint64 declaredLength)
{
    if (declaredLength > maximumReplyBytes)
        return GitHubError::invalidResponse();
    switch (status) {
    case 200:
        return std::nullopt;
    case 401:
        return GitHubError::authentication();
    case 403:
    case 429:
        return GitHubError::rateLimited();
    default:
        return GitHubError::unavailable();
    }
}

} // namespace pierlane
