#pragma once

// The titled section of every settings page: the title with a hairline rule
// beside it, then the section's content, laid out top to bottom. No card
// background and no border: sections are titled bands separated by spacing.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace pierlane {

class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // Appends to the content, top to bottom; a widget takes the full width
    // unless an alignment is given.
    void addContent(QWidget* widget, Qt::Alignment alignment = {});
    void addContent(QLayout* layout);
    QVBoxLayout* contentLayout() const { return m_content; }

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_content = nullptr;
};

// Prepares `page` as a settings page: the settings style, no frame, a
// content widget named `contentName` that follows the page's width and
// scrolls vertically as needed. Returns the content's top-to-bottom layout
// (margins 14, spacing 16) for the page's sections.
QVBoxLayout* prepareSettingsPage(QScrollArea* page, const QString& contentName);

// A plain-text label in the system font at `pixelSize` and `weight`, in `ink`.
QLabel* settingsLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& ink,
                      QWidget* parent = nullptr);

// A caption: system font at size 11 in the muted colour, wrapping.
QLabel* settingsCaption(const QString& text, QWidget* parent = nullptr);

// A line of secondary information: a system symbol and a text, no action.
QWidget* settingsInfoLabel(const QString& text, const QString& symbol, QWidget* parent = nullptr);

} // namespace pierlane
