#pragma once

namespace pierlane {

// "--connect-github-cli": connects the GitHub widget through gh without any
// user interface, prints one status line and answers the exit status
// (0 only when this attempt connected).
int connectGitHubCliMode(int argc, char* argv[]);

} // namespace pierlane
