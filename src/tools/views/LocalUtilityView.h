#pragma once

// The content of the Local utilities window. It keeps no state of its own:
// everything shown is read from the model, every control calls the model,
// and choosing a file and saving are handed in by the window's controller.

#include "tools/desk/LocalUtility.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace pierlane {

class CompanionButton;
class DeskToolActionButton;
class DeskToolTabs;
class LocalUtilityModel;
class NativeSymbol;
class Pasteboard;
class SystemAppearance;

class LocalUtilityView : public QWidget {
    Q_OBJECT

public:
    // The work area is side by side from this width on.
    static constexpr int wideWidth = 760;
    static constexpr int inputPaneWidth = 350;

    // `model`, `appearance` and `pasteboard` outlive the view.
    LocalUtilityView(LocalUtilityModel& model, SystemAppearance& appearance, Pasteboard& pasteboard,
        std::function<void()> chooseFile, std::function<void()> save, QWidget* parent = nullptr);

    // Copies only the result's text, replacing the clipboard's content in
    // one write, so that a failed write leaves what the user had.
    void copyResult();

    // What the window shows, for tests and the developer renderings.
    QString inputHint() const;
    QString statusIcon() const;
    QColor statusColor() const;
    bool isWide() const { return m_wide; }
    QWidget* inputPane() const { return m_inputPane; }

    // The byte counter's text for `bytes`: the locale's integer, then " bytes".
    static QString byteCounterText(qsizetype bytes);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void layoutWorkArea();

    LocalUtilityModel& m_model;
    SystemAppearance& m_appearance;
    Pasteboard& m_pasteboard;
    std::function<void()> m_chooseFile;
    std::function<void()> m_save;

    DeskToolTabs* m_tabs = nullptr;
    CompanionButton* m_clear = nullptr;
    QWidget* m_workArea = nullptr;
    QBoxLayout* m_workLayout = nullptr;
    QWidget* m_inputPane = nullptr;
    QWidget* m_rule = nullptr;
    QLabel* m_description = nullptr;
    QStackedWidget* m_inputs = nullptr;
    QLabel* m_fileName = nullptr;
    CompanionButton* m_choose = nullptr;
    QLineEdit* m_digest = nullptr;
    QWidget* m_formatRow = nullptr;
    QToolButton* m_format = nullptr;
    QLabel* m_inputHeading = nullptr;
    QLabel* m_counter = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QLabel* m_details = nullptr;
    QProgressBar* m_progress = nullptr;
    CompanionButton* m_cancel = nullptr;
    DeskToolActionButton* m_run = nullptr;
    CompanionButton* m_copy = nullptr;
    CompanionButton* m_saveButton = nullptr;
    QPlainTextEdit* m_result = nullptr;
    NativeSymbol* m_statusSymbol = nullptr;
    QLabel* m_status = nullptr;
    bool m_wide = true;
};

} // namespace pierlane
