#pragma once

// The catalogue from which widgets are added to the dock: a category filter,
// one section per category with a card per kind (title, add button, still
// preview of the face) and a note at the foot. Adds go to the live store's
// active profile, or to the unsaved configuration when none is active; the
// previews draw against a private preview store, so the catalogue touches
// neither the user's configuration nor the live data services.

#include "dock/model/DockConfiguration.h"
#include "dock/model/WidgetKind.h"
#include "widgets/WidgetServices.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace pierlane {

class CompanionButton;
class DockLiveServices;
class DockStore;
class DockUtilityServices;
class WidgetView;

class WidgetLibrary : public QWidget {
    Q_OBJECT

public:
    // One category of the catalogue: its title and its kinds in display order.
    struct Group {
        QString title;
        std::vector<WidgetKind> kinds;

        friend bool operator==(const Group&, const Group&) = default;
    };

    static constexpr double previewHeight = 88;
    static constexpr double minimumPreviewWidth = 110;
    static constexpr double maximumPreviewWidth = 300;
    static constexpr int minimumColumnWidth = 300;
    static constexpr int columnSpacing = 8;
    static constexpr int rowSpacing = 20;
    static constexpr int cardSpacing = 9;
    static inline const QString allCategory = QStringLiteral("All");
    static inline const QString note = QStringLiteral(
        "+ adds a widget to your dock. Desk tools open a window; capture and recording begin only when you ask. "
        "Calendar, Reminders and Weather request access when connected.");

    // The picker's choices: "All" and then every group's title.
    static QStringList categories();
    // The whole catalogue: Essentials, Desk tools, Productivity, System.
    static const std::vector<Group>& groups();
    // Every group for "All", else the group titled exactly `category` (none
    // when no title matches).
    static std::vector<Group> filteredGroups(const QString& category);
    // The preview frame's width for a default width: at least 110, at most 300.
    static double previewFrameWidth(double defaultWidth);
    static double previewFrameWidth(WidgetKind kind);
    // The still preview of a kind: a fresh widget of that kind in a frame of
    // the preview width and height, drawn as a still picture in the dark
    // scheme, blind to the pointer and hidden from accessibility; its face
    // draws from `services`.
    static WidgetView* makePreview(DockStore& previewStore, WidgetKind kind, QWidget* parent = nullptr,
                                   const WidgetServices& services = {});
    // The add button's help text.
    static QString addHelp(WidgetKind kind);

    // The previews' faces draw from `services`.
    explicit WidgetLibrary(DockStore& store, QWidget* parent = nullptr, WidgetServices services = {});
    ~WidgetLibrary() override;

    DockStore& store() const { return m_store; }
    QString category() const { return m_category; }
    QAbstractButton* categoryButton(const QString& category) const;
    // The titles of the sections shown, in order.
    QStringList sectionTitles() const;
    // The kinds whose cards the shown sections have built so far, in the
    // order built.
    const QList<WidgetKind>& builtKinds() const { return m_builtKinds; }
    // The card parts of a kind once its card is built, else null.
    CompanionButton* addButton(WidgetKind kind) const;
    WidgetView* preview(WidgetKind kind) const;
    // The store of the previews; null until the first card is drawn.
    DockStore* previewStore() const { return m_previewStore.get(); }
    QScrollArea* scrollArea() const { return m_scrollArea; }

    // What a card's add button does: appends a widget of the kind to the
    // store's active content target. The store enforces the widget limit.
    void add(WidgetKind kind);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Section;
    class Grid;

    void setCategory(const QString& category);
    void rebuildSections();
    // Builds the cards of every grid row that lies in the scroll viewport.
    void buildVisibleCards();
    QWidget* makeCard(WidgetKind kind, QWidget* parent);
    DockStore& ensurePreviewStore();

    DockStore& m_store;
    WidgetServices m_services;
    std::unique_ptr<DockStore> m_previewStore;
    // The previews' utility services (their samples), over the preview store.
    std::unique_ptr<DockUtilityServices> m_previewUtilities;
    // The services the previews draw from: the application's, with the
    // preview utility and live services in place of the live ones.
    WidgetServices m_previewServices;
    // The previews' own live and personal-timer services, over the preview
    // store, so that no preview shows or keeps the user's timers; the
    // previews draw from m_services with these in place of the live ones.
    std::unique_ptr<DockLiveServices> m_previewLive;
    QString m_category = allCategory;
    QButtonGroup* m_picker = nullptr;
    QHash<QString, QAbstractButton*> m_categoryButtons;
    QScrollArea* m_scrollArea = nullptr;
    // Coalesces the card building after scrolling, resizing and relayout.
    QTimer* m_buildTimer = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    QList<Section*> m_sections;
    QList<WidgetKind> m_builtKinds;
    QHash<WidgetKind, CompanionButton*> m_addButtons;
    QHash<WidgetKind, WidgetView*> m_previews;
};

} // namespace pierlane
