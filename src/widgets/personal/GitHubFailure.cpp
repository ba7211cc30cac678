/*
 * Picks the sentence shown for a failure: the connector error goes first, then the gh failure,
 * then the plain message.
 */
#include "widgets/personal/GitHubFailure.h"

namespace pierlane {

QString gitHubCLIFailureDescription(GitHubCLIFailure failure)
{
    switch (failure) {
    case GitHubCLIFailure::missing:
        return QStringLiteral("GitHub CLI was not found. Install gh or connect with a token.");
    case GitHubCLIFailure::authentication:
        break;
    }
    return QStringLiteral(
        "GitHub CLI could not load activity. Check gh auth status or try again after the request limit resets.");
}

QString GitHubFailure::description() const
{
    if (error)
        return error->errorDescription();
    if (cli)
        return gitHubCLIFailureDescription(*cli);
    // A failure made by cancellation() has no text, so it comes out empty.
    return message;
}

} // namespace pierlane
