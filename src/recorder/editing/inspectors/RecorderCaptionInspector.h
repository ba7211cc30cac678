#pragma once

// The Captions tab of the editor's inspector: the recognition locale,
// generating captions from the recording's sound (and cancelling that),
// SRT import and export, a caption added at the playhead, and one card per
// caption in the model's order to select, edit, retime and remove it. The
// tab keeps no copy of the captions: it follows the model on every change,
// and each edit looks its caption up by id and writes the whole render
// options back once. A text over 2,048 bytes of UTF-8 and a time that
// breaks the caption's rules are dropped without a message.

#include "recorder/render/RecorderCaption.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pierlane {


class RecorderLayerTextField;
class RecorderNumberField;
class SystemAppearance;
class VideoEditModel;

class RecorderCaptionInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int cardSpacing = 6;
    static constexpr int cardPadding = 10;

    struct Card {
        QUuid id;
        QWidget* card = nullptr;
        QPushButton* select = nullptr;
        RecorderLayerTextField* text = nullptr;
        RecorderNumberField* start = nullptr;
        RecorderNumberField* end = nullptr;
        QPushButton* remove = nullptr;
    };

    // `model` and `appearance` outlive the tab.
    RecorderCaptionInspector(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent = nullptr);
    ~RecorderCaptionInspector() override;

    QLineEdit* localeField() const { return m_locale; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* addButton() const { return m_add; }
    const std::vector<Card>& cards() const { return m_cards; }

    // `captions` with the start (`isStart`) or the end of the caption `id`
    // set to `value`, when the value is finite, that caption exists, and
    // the value lies within 0 ... `duration` and stays before its end (after
    // its start); none otherwise.
    static std::optional<std::vector<RecorderCaption>> retimed(const std::vector<RecorderCaption>& captions,
                                                               const QUuid& id, bool isStart, double value,
                                                               double duration);

private:
    void follow();
    void rebuildCards();
    void select(const QUuid& id);
    void remove(const QUuid& id);
    QString captionText(const QUuid& id) const;
    void setCaptionText(const QUuid& id, const QString& text);
    // The binding of the Start and End fields.
    double time(const QUuid& id, bool isStart) const;
    void setTime(const QUuid& id, bool isStart, double value);
    std::vector<QUuid> captionIDs() const;

    SystemAppearance& m_appearance;
    VideoEditModel& m_model;
    QLineEdit* m_locale = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_add = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    std::vector<Card> m_cards;
    std::vector<QUuid> m_shownIDs;
};

} // namespace pierlane
