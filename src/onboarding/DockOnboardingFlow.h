#pragma once

// The first-run welcome flow drawn inside the dock strip. Its steps are not
// built yet: it draws the dark panel they will sit on, in the welcome form the
// dock creates it in.

#include <QPointer>
#include <QWidget>

namespace pierlane {

class DockStore;

class DockOnboardingFlow : public QWidget {
    Q_OBJECT
public:
    enum class Form { welcome };

    DockOnboardingFlow(DockStore& store, Form form, QWidget* parent = nullptr);

    DockStore* store() const;
    Form form() const { return m_form; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<DockStore> m_store;
    Form m_form;
};

} // namespace pierlane
