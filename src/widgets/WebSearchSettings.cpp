/*
 * Keeps a combo box of search providers and one user-defaults key in step, in both directions. A
 * pick writes the item's raw value under the key; a change signal for that key, and the end of
 * construction, run reload(), which selects the item for the stored value. The m_reloading flag
 * stops that second path from writing back. The page class puts the section in a scroll area, and
 * registerPage() adds the factory that makes it.
 */
#include "widgets/WebSearchSettings.h"

#include "platform/UserDefaults.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/utility/WebSearchService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

WebSearchSettings::WebSearchSettings(UserDefaults* defaults, QWidget* parent)
    : SettingsSection(sectionTitle, parent)
    , m_defaults(defaults)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(pickerLabel, this);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("WebSearchSettings.provider"));
    m_picker->setAccessibleName(pickerLabel);
    label->setBuddy(m_picker);
    // The raw value rides along as item data: it is what gets stored and what reload() searches
    // for, so titles and order can change freely.
    for (const WebSearchProvider provider : webSearchProvider::all())
        m_picker->addItem(webSearchProvider::title(provider), webSearchProvider::rawValue(provider));
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(m_picker);
    addContent(row);

    m_note = settingsCaption(QStringLiteral("Always opens your default browser. Browser default uses an available "
                                            "Chromium search preference. If a browser doesn\u2019t expose it, choose a "
                                            "provider here."),
                             this);
    addContent(m_note);
    m_privacyNote = settingsCaption(
        QStringLiteral("No browser history is read."), this);
    QFont small = m_privacyNote->font();
    small.setPixelSize(10);
    m_privacyNote->setFont(small);
    addContent(m_privacyNote);

    // Connected after the items are in, since adding the first item to an empty combo box moves
    // its index from -1 to 0 and would overwrite the saved choice.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_reloading || index < 0 || !m_defaults)
            return;
        m_defaults->setValue(WebSearchService::providerKey, m_picker->itemData(index).toString());
    });
    if (m_defaults) {
        connect(m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
            if (key == WebSearchService::providerKey)
                reload();
        });
    }
    reload();
}

void WebSearchSettings::reload()
{
    const QString stored = m_defaults ? m_defaults->stringValue(WebSearchService::providerKey).value_or(QString()) : QString();
    const WebSearchProvider provider = webSearchProvider::fromRawValue(stored);
    // setCurrentIndex() emits synchronously, so the flag covers the whole signal. Without it,
    // merely showing the fallback for an absent or unknown value would store it.
    m_reloading = true;
    m_picker->setCurrentIndex(m_picker->findData(webSearchProvider::rawValue(provider)));
    m_reloading = false;
}

WebSearchSettingsPage::WebSearchSettingsPage(UserDefaults* defaults, QWidget* parent)
    : QScrollArea(parent)
{
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("WebSearchSettingsPage.content"));
    m_section = new WebSearchSettings(defaults, stack->parentWidget());
    stack->addWidget(m_section);
    stack->addStretch(1);
}

void WebSearchSettings::registerPage(SettingsPageRegistry& pages)
{
    pages.add(SettingsPage::search, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        // Defaults named in the request win over those of its services.
        return new WebSearchSettingsPage(request.defaults ? request.defaults : request.services.defaults, parent);
    });
}

} // namespace pierlane
