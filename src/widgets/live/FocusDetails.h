#pragma once

// The focus timer's details, shown in the focus widget's details panel. It
// follows the store's focus service itself; the session controls join it with
// the focus widget.

#include <QWidget>

namespace pierlane {

class FocusService;

class FocusDetails : public QWidget {
    Q_OBJECT

public:
    explicit FocusDetails(FocusService* focus, QWidget* parent = nullptr);

    FocusService* focus() const { return m_focus; }

private:
    FocusService* m_focus = nullptr;
};

} // namespace pierlane
