/*
 * Turns a contribution calendar from JSON into plain values and back into text, and maps each
 * connector failure to its sentence. Decoding goes from calendar to weeks to days, and is all or
 * nothing: one bad value at any depth rejects the whole calendar. The json helpers report bad
 * input by throwing, and both fromJson methods turn that into an empty optional, so callers see no
 * JsonDecodeError.
 */
#include "widgets/personal/ContributionCalendar.h"

#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pierlane {

QJsonObject ContributionDay::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("date"), date);
    object.insert(QStringLiteral("contributionCount"), contributionCount);
    return object;
}

// QJsonDocument takes an array or object at the top, not a bare string, so the text is wrapped in
// an array and the two brackets are cut off again. For a"b the array is ["a\"b"], 8 bytes, and the
// middle 6 are the quoted, escaped string.
QByteArray gitHubJsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Built by hand because QJsonObject sorts its keys and would put contributionCount before date. A
// day with date d and count 3 gives {"date":"d","contributionCount":3}.
QByteArray ContributionDay::encoded() const
{
    return "{\"date\":" + gitHubJsonString(date) + ",\"contributionCount\":" + QByteArray::number(contributionCount)
        + "}";
}

std::optional<ContributionDay> ContributionDay::fromJson(const QJsonValue& value)
{
    try {
        const QJsonObject object = json::toObject(value, QStringLiteral("day"));
        ContributionDay day;
        day.date = json::requiredString(object, QStringLiteral("date"));
        day.contributionCount = json::requiredInteger(object, QStringLiteral("contributionCount"));
        return day;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

QList<ContributionDay> ContributionCalendar::days() const
{
    QList<ContributionDay> all;
    for (const Week& week : weeks)
        all.append(week.contributionDays);
    return all;
}

std::optional<ContributionCalendar> ContributionCalendar::fromJson(const QJsonValue& value)
{
    try {
        const QJsonObject object = json::toObject(value, QStringLiteral("contributionCalendar"));
        ContributionCalendar calendar;
        // The total is not compared with the sum of the days, so the two may differ.
        calendar.totalContributions = json::requiredInteger(object, QStringLiteral("totalContributions"));
        const QJsonArray weeks = json::requiredArray(object, QStringLiteral("weeks"));
        calendar.weeks.reserve(weeks.size());
        for (const QJsonValue& weekValue : weeks) {
            const QJsonObject weekObject = json::toObject(weekValue, QStringLiteral("week"));
            const QJsonArray days = json::requiredArray(weekObject, QStringLiteral("contributionDays"));
            Week week;
            week.contributionDays.reserve(days.size());
            for (const QJsonValue& dayValue : days) {
                // ContributionDay::fromJson catches its own decode errors, so a bad day arrives
                // here as an empty optional and must be checked; the catch below does not see it.
                std::optional<ContributionDay> day = ContributionDay::fromJson(dayValue);
                if (!day)
                    return std::nullopt;
                week.contributionDays.append(*day);
            }
            calendar.weeks.append(week);
        }
        return calendar;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

QString GitHubError::errorDescription() const
{
    switch (kind) {
    case Kind::keychain:
        return QStringLiteral("The token could not be saved in your keyring.");
    case Kind::invalidUser:
        return QStringLiteral("Enter a GitHub username containing letters, numbers or hyphens.");
    case Kind::authentication:
        return QStringLiteral("GitHub rejected this token. Check its access and expiration.");
    case Kind::rateLimited:
        return QStringLiteral("GitHub's request limit was reached. Try again later.");
    case Kind::unavailable:
        return QStringLiteral("GitHub is unavailable. Your last successful activity remains visible.");
    case Kind::invalidResponse:
        break;
    }
    // Reached by invalidResponse, and by a kind outside the enum, so a sentence is returned in
    // every case.
    return QStringLiteral("GitHub could not return this account's contribution calendar.");
}

} // namespace pierlane
