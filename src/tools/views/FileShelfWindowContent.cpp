#include "tools/views/FileShelfWindowContent.h"

#include "clipboard/notch/NotchCollectionStrip.h"
#include "dock/model/DockStore.h"
#include "notch/tabs/views/NotchFilesContent.h"
#include "tools/FileShelfDrop.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QLabel* secondaryLine(const QString& text, int pointSize, QWidget* parent)
{
    auto* line = DeskToolParts::wrappingLabel(text, parent);
    QFont font = line->font();
    font.setPointSize(pointSize);
    line->setFont(font);
    DeskToolParts::setTextColour(line, DeskToolStyle::secondary());
    return line;
}

QString shownName(const QUrl& url)
{
    if (url.isLocalFile()) {
        const QString name = QFileInfo(url.toLocalFile()).fileName();
        if (!name.isEmpty())
            return name;
    }
    return url.toDisplayString();
}

} // namespace

FileShelfWindowContent::FileShelfWindowContent(DockStore* store, QWidget* parent, NotchShelfConversion conversion,
                                               NotchFilesSession session)
    : QWidget(parent)
    , m_store(store)
{
    setAcceptDrops(true);
    // The tool windows are dark whatever the desktop's theme.
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Base, QColor::fromRgbF(0, 0, 0, 0));
    // An opaque dark grey: the desktop style fills buttons from this colour
    // and would turn a translucent one light under white text.
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::Highlight, DeskToolStyle::accent());
    setPalette(palette);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    QLabel* title = secondaryLine(QStringLiteral("Shared with your notch"), 12, this);
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Add files\u2026"), this);
    header->addWidget(m_add);
    stack->addLayout(header);
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->pickFiles();
    });

    m_files = new NotchFilesContent(store, this, conversion, session);
    m_files->setLive(true);
    // The window has room for rows of cards across its width; the notch's
    // single row would leave most of it empty.
    m_files->setWrapping(true);
    // The strip's buttons follow Increase Contrast as the shelf's do.
    if (session.appearance)
        m_files->strip()->setAppearance(session.appearance);
    stack->addWidget(m_files, 1);

    m_refusals = secondaryLine(QString(), 11, this);
    m_refusals->hide();
    stack->addWidget(m_refusals);

    auto* hint = secondaryLine(QStringLiteral("Drag a file out to use it. Removing a reference keeps the original."),
                               11, this);
    hint->setAlignment(Qt::AlignHCenter);
    stack->addWidget(hint);

    // A later change of the shelf (a pick, a removal) makes the last drop's
    // line stale.
    if (m_store)
        connect(m_store, &DockStore::shelfChanged, m_refusals, &QWidget::hide);
}

bool FileShelfWindowContent::receive(const QMimeData& data)
{
    if (!m_store)
        return false;
    const FileShelfDropResult result = FileShelfDrop::receive(data, *m_store);
    showRefusals(result);
    return result.taken;
}

void FileShelfWindowContent::showRefusals(const FileShelfDropResult& result)
{
    if (result.refused.isEmpty()) {
        m_refusals->hide();
        return;
    }
    QStringList names;
    for (const QUrl& url : result.refused)
        names.append(shownName(url));
    m_refusals->setText(QStringLiteral("Not added (only local files, no folders): %1").arg(names.join(QStringLiteral(", "))));
    m_refusals->setToolTip(m_refusals->text());
    m_refusals->show();
}

void FileShelfWindowContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DeskToolBackdrop::paint(painter, rect(), false);
}

void FileShelfWindowContent::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && FileShelfDrop::offersFiles(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileShelfWindowContent::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && FileShelfDrop::offersFiles(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileShelfWindowContent::dropEvent(QDropEvent* event)
{
    if (event->mimeData() && receive(*event->mimeData())) {
        // The shelf holds references: the files stay where they are, so the
        // source is never told they moved.
        event->setDropAction(event->possibleActions().testFlag(Qt::LinkAction) ? Qt::LinkAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace pierlane
