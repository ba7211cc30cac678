#pragma once

// Menus, buttons and tab bars take a lone "&" as the mark of the next letter's
// keyboard shortcut and do not show it ("Clock & date" would read "Clock
// _date"). A title of ours or of the user's (a profile, an app, a file name)
// goes in through literalMenuText(), which keeps every "&" as written.

#include <QString>

namespace pierlane {

// `text` with every "&" doubled: a mnemonic-taking widget shows it as is and
// takes no shortcut from it.
QString literalMenuText(const QString& text);

} // namespace pierlane
