#pragma once

// The text field of an annotation or a caption in the inspectors. It shows
// the layer's text as the model holds it and writes every accepted change
// straight back; an edit that would make the text longer than the model's
// 2,048 bytes of UTF-8 is dropped without a message and the field shows the
// stored text again. One spell of typing (from the first change until the
// field loses the focus, or Return in a one-line field) is one undo step:
// the field holds an edit group of the model open meanwhile.

#include <QPlainTextEdit>

#include <functional>

namespace pierlane {

class VideoEditModel;

class RecorderLayerTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    // The layer's text, looked up by the owner on every call; `set` writes
    // one accepted text.
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    enum class Lines { one, many };

    // `model` outlives the field.
    RecorderLayerTextField(VideoEditModel& model, const QString& placeholder, Binding text, Lines lines,
                           QWidget* parent = nullptr);
    ~RecorderLayerTextField() override;

    // Shows the stored text when it differs from the field's; writes nothing.
    void refresh();
    // An edit group of this field is open.
    bool typing() const { return m_typing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void edited();
    void endTyping();
    void showStored();
    void fitHeight();

    Binding m_text;
    Lines m_lines;
    bool m_refreshing = false;
    std::function<void(bool)> m_typingGroup;
    bool m_typing = false;
};

} // namespace pierlane
