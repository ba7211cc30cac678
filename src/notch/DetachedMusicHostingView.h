#pragma once

// The transparent host of the floating music player's view inside the glass
// surface. It never sizes the window: only the player's controller sets the
// panel's frame.

#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

class DetachedMusicHostingView : public QWidget {
    Q_OBJECT

public:
    explicit DetachedMusicHostingView(QWidget* root, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_root(root)
    {
        setObjectName(QStringLiteral("DetachedMusic.HostingView"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(root);
    }

    QWidget* rootView() const { return m_root; }

private:
    QWidget* m_root = nullptr;
};

} // namespace pierlane
