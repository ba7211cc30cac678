#pragma once

// The file converter's view over the one conversion model: a drop well for
// the source, the format picker with a note on what the format does, the
// status row, the buttons and the collapsed conversion details. Embedded in
// a host that gives the backdrop (the Tools settings page), it scrolls
// within it; standing alone (the dock's converter) it draws its own dark
// backdrop at a bounded width. It sits with the desk tools' views, below the
// dock's views and the settings window, so that both can show it. The panel
// only reads the model, writes its format and calls its operations.

#include "tools/conversion/FileConversionValues.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pierlane {

class ActivitySpinner;
class CompanionButton;
class DisclosureGroup;
class FileConversionModel;
class MemorySystemAppearance;
class NativeSymbol;
class SystemAppearance;

// The converter's colours: white-based ones made for a dark backdrop, and
// the system's green and red.
namespace FileConversionPalette {
QColor background();
QColor accent();
QColor text();
QColor secondary();
QColor success();
QColor error();
} // namespace FileConversionPalette

// The one-line note on what a copy in `format` keeps and loses.
QString formatNote(FileConversionFormat format);

// The clickable drop area that shows the source.
class FileConversionDropWell : public QAbstractButton {
    Q_OBJECT
public:
    FileConversionDropWell(SystemAppearance& appearance, QWidget* parent = nullptr);

    void setState(const std::optional<QUrl>& source, bool targeted, bool busy);
    bool targeted() const { return m_targeted; }
    bool busy() const { return m_busy; }
    bool hovered() const { return m_hovered; }
    QString symbolName() const;
    QString title() const;
    QString subtitle() const;
    QColor borderColor() const;
    double borderWidth() const;
    // The accent fill's opacity over the background.
    double fillOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    SystemAppearance& m_appearance;
    std::optional<QUrl> m_source;
    bool m_targeted = false;
    bool m_busy = false;
    bool m_hovered = false;
    NativeSymbol* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_label = nullptr;
};

class FileConversionPanel : public QWidget {
    Q_OBJECT
public:
    // `appearance` gives Reduce Motion and Increase Contrast and outlives
    // the panel; without one every setting is off.
    FileConversionPanel(FileConversionModel* model, bool embedded, QWidget* parent = nullptr);
    FileConversionPanel(FileConversionModel* model, bool embedded, SystemAppearance& appearance,
                        QWidget* parent = nullptr);
    ~FileConversionPanel() override;

    FileConversionModel* model() const;
    bool embedded() const { return m_embedded; }
    // Whether a drag carrying a file hovers over the well.
    bool dropHighlighted() const { return m_targeted; }

    FileConversionDropWell* dropWell() const { return m_well; }
    QComboBox* formatPicker() const { return m_picker; }
    QLabel* formatNoteLabel() const { return m_note; }
    QWidget* statusRow() const { return m_status; }
    QLabel* statusText() const { return m_statusText; }
    QLabel* outputName() const { return m_outputName; }
    QLabel* cancellingNote() const { return m_cancellingNote; }
    QString statusSymbol() const;
    QColor statusColor() const;
    CompanionButton* cancelButton() const { return m_cancel; }
    CompanionButton* revealButton() const { return m_reveal; }
    QPushButton* convertButton() const { return m_convert; }
    DisclosureGroup* details() const { return m_details; }
    // Whether the surface is too narrow for the format row or the actions
    // on one line.
    bool isFormatRowStacked() const;
    bool areActionsStacked() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void fillPicker();
    void relayout();

    QPointer<FileConversionModel> m_model;
    bool m_embedded;
    std::unique_ptr<MemorySystemAppearance> m_ownAppearance;
    SystemAppearance& m_appearance;
    bool m_targeted = false;
    QWidget* m_column = nullptr;
    QScrollArea* m_scroll = nullptr;
    FileConversionDropWell* m_well = nullptr;
    QComboBox* m_picker = nullptr;
    QLabel* m_formatLabel = nullptr;
    QBoxLayout* m_formatRow = nullptr;
    QBoxLayout* m_actions = nullptr;
    QLabel* m_note = nullptr;
    QWidget* m_status = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    NativeSymbol* m_statusIcon = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_outputName = nullptr;
    QLabel* m_cancellingNote = nullptr;
    CompanionButton* m_cancel = nullptr;
    CompanionButton* m_reveal = nullptr;
    QPushButton* m_convert = nullptr;
    DisclosureGroup* m_details = nullptr;
};

} // namespace pierlane
