#pragma once

// The limited-permission notice drawn inside the dock strip. Its content is
// not built yet: it draws the dark panel it will sit on, so the strip already
// covers itself while the notice is requested.

#include <QPointer>
#include <QWidget>

namespace pierlane {

class DockStore;

class DockPermissionNotice : public QWidget {
    Q_OBJECT
public:
    explicit DockPermissionNotice(DockStore& store, QWidget* parent = nullptr);

    DockStore* store() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<DockStore> m_store;
};

} // namespace pierlane
