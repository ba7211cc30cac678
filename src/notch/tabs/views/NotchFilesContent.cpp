#include "notch/tabs/views/NotchFilesContent.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/DeskToolParts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QLabel* label(const QString& text, int pointSize, bool medium, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    QFont font = result->font();
    font.setPointSize(pointSize);
    if (medium)
        font.setWeight(QFont::Medium);
    result->setFont(font);
    return result;
}

// White at 66 %, the notch's secondary text.
QColor secondary()
{
    return QColor::fromRgbF(1, 1, 1, 0.66f);
}

} // namespace

NotchFilesContent::NotchFilesContent(DockStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("PierLane.Notch.Files"));
    setAccessibleName(QStringLiteral("PierLane.Notch.Files"));
    DeskToolParts::setTextColour(this, Qt::white);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(label(QStringLiteral("Files"), 15, true, this));
    header->addStretch(1);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setFlat(true);
    m_clear->setMinimumSize(32, 24);
    m_clear->setToolTip(QStringLiteral("Remove files from the shelf; originals stay in place"));
    QFont clearFont = m_clear->font();
    clearFont.setPointSize(10);
    m_clear->setFont(clearFont);
    DeskToolParts::setTextColour(m_clear, secondary());
    header->addWidget(m_clear);
    stack->addLayout(header);

    m_middle = new QStackedWidget(this);
    auto* empty = new QWidget(m_middle);
    auto* emptyStack = new QVBoxLayout(empty);
    emptyStack->setSpacing(7);
    emptyStack->addStretch(1);
    for (QLabel* line : {label(QStringLiteral("A little space for your files"), 12, true, empty),
                         label(QStringLiteral("Drag to the notch. Click a file for actions."), 10, false, empty)}) {
        line->setAlignment(Qt::AlignCenter);
        emptyStack->addWidget(line);
    }
    DeskToolParts::setTextColour(emptyStack->itemAt(2)->widget(), secondary());
    emptyStack->addStretch(1);
    m_middle->addWidget(empty);
    m_list = new QListWidget(m_middle);
    m_list->setFrameShape(QFrame::NoFrame);
    m_middle->addWidget(m_list);
    stack->addWidget(m_middle, 1);

    m_errorLabel = new QLabel(this);
    QFont errorFont = m_errorLabel->font();
    errorFont.setPointSize(10);
    m_errorLabel->setFont(errorFont);
    DeskToolParts::setTextColour(m_errorLabel, QColor(255, 149, 0));
    m_errorLabel->hide();
    stack->addWidget(m_errorLabel);

    if (m_store) {
        connect(m_clear, &QPushButton::clicked, this, [this] {
            if (m_store)
                m_store->setShelf({});
        });
        connect(m_store, &DockStore::shelfChanged, this, &NotchFilesContent::reload);
    }
    setLive(false);
    reload();
}

void NotchFilesContent::setLive(bool live)
{
    m_live = live;
    setEnabled(live && m_store && !m_store->isPreview());
}

void NotchFilesContent::setError(const std::optional<QString>& error)
{
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setToolTip(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
}

void NotchFilesContent::reload()
{
    m_list->clear();
    const QList<QUrl> shelf = m_store ? m_store->shelf() : QList<QUrl>{};
    for (const QUrl& url : shelf) {
        const QString path = url.toLocalFile();
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setToolTip(path);
        item->setData(Qt::UserRole, url);
    }
    m_clear->setVisible(!shelf.isEmpty());
    m_middle->setCurrentIndex(shelf.isEmpty() ? 0 : 1);
}

} // namespace pierlane
