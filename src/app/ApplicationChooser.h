#pragma once

// The open panel for choosing applications: the installed applications of
// the XDG applications folders ($XDG_DATA_HOME/applications, then
// <dir>/applications for each of $XDG_DATA_DIRS), one row per desktop-file id
// with the entry's localized name and icon, sorted by name. Entries that
// hide themselves (NoDisplay, Hidden) or are no applications are left out.
// Its answer is the chosen entries' files, the form in which the dock keeps
// an application.

#include "platform/DesktopEntry.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

class QDialogButtonBox;
class QListWidget;

namespace pierlane {

class ApplicationChooser : public QDialog {
    Q_OBJECT
public:
    static inline const QString objectNameText = QStringLiteral("open-panel-applications");

    // The applications offered from `folders` (most important first), in
    // the order the panel lists them.
    static QList<DesktopEntry> applications(const QStringList& folders);

    // Lists the applications of `folders`; `multipleSelection` lets several
    // be chosen at once.
    ApplicationChooser(const QStringList& folders, bool multipleSelection, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QDialogButtonBox* buttons() const { return m_buttons; }

    // The chosen entries' files as file URLs, in list order.
    QList<QUrl> chosenUrls() const;

private:
    QListWidget* m_list = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace pierlane
