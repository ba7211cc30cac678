/*
 * Builds the Updates page once and then keeps it in step with the update service. The constructor
 * lays out the sections and connects two of the service's change signals to follow(), which reads
 * the service again instead of taking values from the signals. The service is held weakly, so a
 * page that outlives it keeps its last text and its button does nothing.
 */
#include "settings/UpdatesSettings.h"

#include "dock/model/DockStore.h"
#include "support/UpdateService.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

void UpdatesSettings::registerPage(SettingsPageRegistry& pages, UpdateService& service)
{
    // The lambda keeps a reference to the service and uses it when a page is built, so the service
    // must still exist then. Whether this is a preview is read from the request's store at that
    // moment and stays fixed for the page's life.
    pages.add(SettingsPage::updates, [&service](const SettingsPageRequest& request, QWidget* parent) {
        return new UpdatesSettings(service, request.store.isPreview(), parent);
    });
}

QString UpdatesSettings::installedVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? developmentBuild : version;
}

UpdatesSettings::UpdatesSettings(UpdateService& service, bool preview, QWidget* parent)
    : QScrollArea(parent)
    , m_service(&service)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("UpdatesSettings"));
    QVBoxLayout* sections = prepareSettingsPage(this, QStringLiteral("UpdatesSettings.content"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The sections get the widget that holds the layout as their parent, so Qt deletes them with
    // the page.
    QWidget* content = sections->parentWidget();

    auto* updates = new SettingsSection(QStringLiteral("PierLane updates"), content);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(settingsLabel(QStringLiteral("Installed version"), 12, QFont::Normal, SettingsStyle::secondary(), updates), 0, Qt::AlignBaseline);
    versionRow->addStretch(1);
    m_version = new QLabel(installedVersion(), updates);
    m_version->setObjectName(QStringLiteral("UpdatesSettings.version"));
    m_version->setTextFormat(Qt::PlainText);
    // Digits of equal width, and the text can be copied.
    QFont digits = m_version->font();
    digits.setStyleHint(QFont::Monospace);
    // The system's fixed-width family is named outright; the style hint above matters when that
    // family cannot be matched.
    digits.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    m_version->setFont(digits);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    versionRow->addWidget(m_version, 0, Qt::AlignBaseline);
    updates->addContent(versionRow);

    m_status = settingsLabel(service.statusText(), 12, QFont::Normal, SettingsStyle::secondary(), updates);
    m_status->setObjectName(QStringLiteral("UpdatesSettings.status"));
    m_status->setWordWrap(true);
    updates->addContent(m_status);

    auto* buttonRow = new QHBoxLayout;
    m_check = new QPushButton(QStringLiteral("Check for Updates…"), updates);
    buttonRow->addWidget(m_check);
    buttonRow->addStretch(1);
    updates->addContent(buttonRow);
    updates->addContent(settingsCaption(
        QStringLiteral("Checks are manual. When an update is available, you choose when to download and install it."),
        updates));
    sections->addWidget(updates);

    auto* care = new SettingsSection(QStringLiteral("Made with care"), content);
    care->addContent(settingsCaption(QStringLiteral("Original PierLane glyphs and native system controls."), care));
    sections->addWidget(care);
    // Takes up the spare height, so the sections stay together at the top.
    sections->addStretch(1);

    // Pressing asks the service and does nothing else.
    connect(m_check, &QPushButton::clicked, this, [this] {
        if (m_service)
            m_service->checkForUpdates();
    });
    connect(&service, &UpdateService::statusTextChanged, this, &UpdatesSettings::follow);
    connect(&service, &UpdateService::canCheckForUpdatesChanged, this, &UpdatesSettings::follow);
    // Sets the button's first enabled state, which no signal has announced yet. It has to come
    // after the label and the button exist, since follow() writes to both.
    follow();
}

void UpdatesSettings::follow()
{
    // The pointer clears itself when the service is destroyed.
    if (!m_service)
        return;
    m_status->setText(m_service->statusText());
    // A preview never asks; otherwise the button follows whether the
    // updater can check now.
    m_check->setEnabled(!m_preview && m_service->canCheckForUpdates());
}

} // namespace pierlane
