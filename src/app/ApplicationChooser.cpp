/*
 * Scans application folders for desktop entries and offers the regular applications in a dialog
 * with a sorted list. The constructor fills the list from applications() and stores each entry's
 * file path in its row, so the rows alone carry what chosenUrls() needs later. Selection drives
 * the Open button, and both that button and activating a row accept the dialog. The caller reads
 * the chosen files from the selection that remains in the list.
 */
#include "app/ApplicationChooser.h"

#include "platform/DesktopEntryIndex.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// The constructor writes the entry's file path under this role and chosenUrls() reads it back; the
// two must agree.
constexpr int applicationChooserPathRole = Qt::UserRole + 1;
constexpr QSize applicationChooserIconSize(24, 24);
constexpr QSize applicationChooserSize(420, 480);

// An icon value is either a file or a theme name: "/opt/a/icon.png" is loaded from that path,
// "firefox" is looked up in the icon theme, and an empty value gives a null icon.
QIcon applicationChooserIcon(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QIcon(icon);
    return QIcon::fromTheme(icon);
}

} // namespace

QList<DesktopEntry> ApplicationChooser::applications(const QStringList& folders)
{
    const DesktopEntryIndex index = DesktopEntryIndex::scan(folders);
    QList<DesktopEntry> offered;
    for (const DesktopEntry& entry : index.entries()) {
        if (DesktopEntryIndex::isRegularApplication(entry))
            offered.append(entry);
    }
    // Names are compared by the user's locale, and equal names fall back to the id. Two entries
    // both named "Files" therefore keep the same order from one scan to the next.
    std::stable_sort(offered.begin(), offered.end(), [](const DesktopEntry& left, const DesktopEntry& right) {
        const int order = QString::localeAwareCompare(left.name, right.name);
        return order != 0 ? order < 0 : left.id < right.id;
    });
    return offered;
}

ApplicationChooser::ApplicationChooser(const QStringList& folders, bool multipleSelection, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectNameText);
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("open-panel-application-list"));
    m_list->setAccessibleName(QStringLiteral("Applications"));
    m_list->setIconSize(applicationChooserIconSize);
    m_list->setSelectionMode(multipleSelection ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    for (const DesktopEntry& entry : applications(folders)) {
        auto* item = new QListWidgetItem(applicationChooserIcon(entry.icon), entry.name, m_list);
        item->setData(applicationChooserPathRole, entry.filePath);
        // The generic name explains the application better than its id, which stands in when there
        // is none.
        item->setToolTip(entry.genericName.isEmpty() ? entry.id : entry.genericName);
    }
    layout->addWidget(m_list);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    QPushButton* open = m_buttons->button(QDialogButtonBox::Open);
    // Nothing is selected at first, and itemSelectionChanged fires only on a change, so the button
    // has to start disabled.
    open->setEnabled(false);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this, open] { open->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        if (!m_list->selectedItems().isEmpty())
            accept();
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(applicationChooserSize);
}

QList<QUrl> ApplicationChooser::chosenUrls() const
{
    QList<QUrl> urls;
    // Walks the rows instead of asking for selectedItems(), so the order is the list's and not
    // that of the clicks: choosing row 5 and then row 2 gives row 2 first.
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->isSelected())
            urls.append(QUrl::fromLocalFile(item->data(applicationChooserPathRole).toString()));
    }
    return urls;
}

} // namespace pierlane
