#pragma once

// The side panel of the text-recognition window: where text can come from.
// The image source box shows the loaded image's name and size, opens one
// image through "Choose image…" and takes one dropped image; below it the
// region capture button, the screen-access details and a folded section on
// the accepted images, privacy and the two hot keys. It holds no logic: it
// reads the model and the permission and calls them, and the capture action
// its window hands in.

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace pierlane {

class CompanionButton;
class DisclosureGroup;
class LineLimitedLabel;
class OCRImageSourceBox;
class OCRModel;
class OCRPermissionDetails;
class ScreenCapturePermission;

class OCRSourceSidebar : public QWidget {
    Q_OBJECT

public:
    // `model` and `permission` outlive the sidebar; `capture` starts a
    // region capture.
    OCRSourceSidebar(OCRModel& model, ScreenCapturePermission& permission, std::function<void()> capture,
                     QWidget* parent = nullptr);

    // The parts, for the window's tests and the developer renderings.
    QWidget* imageSourceBox() const;
    // While a drag of file items hovers over the image source box.
    bool dropTarget() const;
    LineLimitedLabel* nameLabel() const { return m_name; }
    QLabel* dimensionsLabel() const { return m_dimensions; }
    CompanionButton* chooseButton() const { return m_choose; }
    CompanionButton* captureButton() const { return m_capture; }
    OCRPermissionDetails* permissionDetails() const { return m_permissionDetails; }
    DisclosureGroup* detailsGroup() const { return m_details; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    OCRModel& m_model;
    ScreenCapturePermission& m_permission;
    std::function<void()> m_captureAction;
    QScrollArea* m_scroll = nullptr;
    OCRImageSourceBox* m_box = nullptr;
    LineLimitedLabel* m_name = nullptr;
    QLabel* m_dimensions = nullptr;
    CompanionButton* m_choose = nullptr;
    CompanionButton* m_capture = nullptr;
    OCRPermissionDetails* m_permissionDetails = nullptr;
    DisclosureGroup* m_details = nullptr;
};

} // namespace pierlane
