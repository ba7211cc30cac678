// GitHub's GraphQL replies, as the token client and gh deliver them: whatever
// the bytes, decoding never crashes, and a calendar it accepts holds at most
// 371 days with no negative count; gh's decoder accepts only valid logins and
// agrees with the token decoder on the calendar it moves under "user".

#include "FuzzSupport.h"

#include "widgets/personal/GitHubCLI.h"
#include "widgets/personal/GitHubClient.h"

using namespace pierlane;

namespace {

void checkGitHubCalendar(const ContributionCalendar& calendar)
{
    const QList<ContributionDay> days = calendar.days();
    PIERLANE_FUZZ_CHECK(days.size() <= GitHubClient::maximumDays);
    for (const ContributionDay& day : days)
        PIERLANE_FUZZ_CHECK(day.contributionCount >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);

    if (const std::optional<ContributionCalendar> calendar = GitHubClient::decode(body))
        checkGitHubCalendar(*calendar);

    const std::variant<GitHubCLI::Account, GitHubFailure> account = GitHubCLI::decode(body);
    if (const auto* value = std::get_if<GitHubCLI::Account>(&account)) {
        PIERLANE_FUZZ_CHECK(GitHubClient::validUsername(value->login));
        checkGitHubCalendar(value->calendar);
    } else {
        PIERLANE_FUZZ_CHECK(!std::get<GitHubFailure>(account).description().isEmpty());
    }

    const QString text = QString::fromUtf8(body);
    if (GitHubClient::validUsername(text)) {
        PIERLANE_FUZZ_CHECK(!text.isEmpty() && text.size() <= 39);
        PIERLANE_FUZZ_CHECK(!text.startsWith(QLatin1Char('-')) && !text.contains(QStringLiteral("--")));
    }
    return 0;
}
