#pragma once

// The voice model chooser: one card per tier the manifest has a model for,
// each offering to download, use or remove its model, with a running
// download's progress inline. It keeps no state of its own: everything it shows comes from the
// store and every action is a call of the store.

#include "tools/voice/ScriptModelTier.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QStackedLayout;

namespace pierlane {

class DeskToolActionButton;
class MemorySystemAppearance;
class ScriptModelStore;
class SystemAppearance;

class ScriptModelPicker : public QWidget {
    Q_OBJECT

public:
    // The reader's colours the cards are drawn with: its secondary text, its
    // panel fill and its border (the desk tools' by default), and the
    // warning colour of the error line.
    struct Colors {
        QColor secondary;
        QColor panel;
        QColor border;
        QColor warning;
    };
    static Colors defaultColors();

    // `accent` is the host's accent colour.
    ScriptModelPicker(ScriptModelStore& models, const QColor& accent, QWidget* parent = nullptr);
    // With the reader's colours and the appearance its buttons follow.
    ScriptModelPicker(ScriptModelStore& models, const QColor& accent, const Colors& colors,
                      SystemAppearance& appearance, QWidget* parent = nullptr);
    ~ScriptModelPicker() override;

    // One card's parts, for tests and the host's checks; a tier that is not
    // offered has none (all null).
    struct Card {
        QWidget* frame = nullptr;
        QLabel* heading = nullptr;
        QLabel* check = nullptr;
        QLabel* role = nullptr;
        QLabel* size = nullptr;
        QLabel* description = nullptr;
        QLabel* technical = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* status = nullptr;
        QLabel* ready = nullptr;
        DeskToolActionButton* action = nullptr;
        QPushButton* cancel = nullptr;
        QToolButton* manage = nullptr;
        QLabel* oneTime = nullptr;
    };
    const Card& card(ScriptModelTier tier) const { return m_cards[size_t(tier)]; }
    QLabel* errorLine() const { return m_error; }
    // The line that names the speech package, shown while an offered model
    // is not installed and has no source (no model host is set and the
    // package's files are not on this computer).
    QLabel* packageHint() const { return m_packageHint; }

    // The model family's name in the cards' technical titles.
    static inline const QString familyName = QStringLiteral("PocketSphinx");

private:
    void build(SystemAppearance& appearance);
    Card buildCard(ScriptModelTier tier, SystemAppearance& appearance);
    void refresh();
    void showError();

    ScriptModelStore& m_models;
    QColor m_accent;
    Colors m_colors;
    std::unique_ptr<MemorySystemAppearance> m_ownAppearance;
    std::array<Card, 3> m_cards;
    QLabel* m_error = nullptr;
    QLabel* m_packageHint = nullptr;
};

} // namespace pierlane
