#pragma once

// The "Presets" page: three starting configurations for the live dock, the
// live configuration saved as a new profile, and every profile with switch,
// customise, rename, duplicate and delete. Everything goes through the
// store's profile operations or its live configuration.
//
// A starting configuration replaces the live dock, and the store's next save
// carries it into the active profile: while a profile is active the page
// first asks, naming the profile, so that one click cannot overwrite a
// profile's widgets, sizes, glass and pinned apps without a way back.

#include "dock/model/DockConfiguration.h"
#include "dock/model/SavedPreset.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pierlane {

class DockStore;

class PresetsSettings : public QScrollArea {
    Q_OBJECT
public:
    struct Starter {
        QString title;
        QString subtitle;
        std::function<DockConfiguration()> configuration;
    };
    // "Simple", "Expanded" and "Compact", in that order.
    static const QList<Starter>& starters();
    // "4 widgets · 64 pt": the count and the height truncated toward zero.
    static QString summary(const DockConfiguration& configuration);

    explicit PresetsSettings(DockStore& store, QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    QList<QPushButton*> starterButtons() const { return m_starters; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    // The profiles' rows built so far, in the store's order. The list is
    // built lazily: each profile holds a place of a row's height, and its row
    // is made once that place scrolls into view (or comes within a row of it).
    QList<QWidget*> profileRows() const;
    // One place per profile, in the store's order, built or not.
    QList<QWidget*> profileSlots() const { return m_slots; }
    // A row's parts.
    static QString rowName(const QWidget* row);
    static QString rowSummary(const QWidget* row);
    static QPushButton* rowSwitch(const QWidget* row);
    static QPushButton* rowCustomize(const QWidget* row);
    // The row's menu entries, in order ("Rename…", "Duplicate", "Delete").
    static QList<QAction*> rowMenu(const QWidget* row);

    // The rename alert while it is open, and the question asked before a
    // starting configuration replaces an active profile.
    QDialog* renameAlert() const { return m_renameAlert; }
    QLineEdit* renameField() const { return m_renameField; }
    std::optional<QUuid> renamingProfile() const { return m_renamingProfile; }
    QMessageBox* starterQuestion() const { return m_question; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildRows();
    // Makes the rows of the places in view or within a row of it.
    void buildRowsInView();
    void scheduleRowsInView();
    QWidget* buildRow(const SavedPreset& preset, QWidget* parent);
    void chooseStarter(const Starter& starter);
    void applyStarter(const Starter& starter);
    void openRename(const QUuid& id, const QString& name);
    void closeRename();

    QPointer<DockStore> m_store;
    QLabel* m_heading = nullptr;
    QList<QPushButton*> m_starters;
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QVBoxLayout* m_list = nullptr;
    // Per place: the profile it stands for and its row once built.
    QList<QWidget*> m_slots;
    QList<SavedPreset> m_slotPresets;
    QList<QPointer<QWidget>> m_rows;
    int m_rowHeight = 0;
    bool m_buildScheduled = false;
    std::optional<QUuid> m_renamingProfile;
    QString m_renamedProfile;
    QPointer<QDialog> m_renameAlert;
    QPointer<QLineEdit> m_renameField;
    QPointer<QMessageBox> m_question;
};

} // namespace pierlane
