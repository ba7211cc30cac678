/*
 * Draws a two-line button and turns a click into a menu built afresh from the service. The
 * service's signals refresh the accessible texts and repaint, and both read titleText and
 * statusText, so what is drawn and what is announced agree. Menu entries come back to openFile,
 * revealFile, copyPath or openFolder, and openFile first asks opensDirectly whether to open or
 * reveal. The service is held weakly, and the texts and the menu cope with its absence.
 */
#include "widgets/DownloadsWidget.h"

#include "platform/FileReveal.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/DownloadsService.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>

#include <sys/stat.h>

namespace pierlane {

namespace {

constexpr int downloadsTitlePixels = 11;
constexpr int downloadsCaptionPixels = 10;

// Kinds of file that a desktop may run rather than show when asked to open
// them: programs, libraries, scripts, desktop entries and packaged
// applications, native or Windows ones (which a compatibility layer runs).
const QStringList& downloadsRunnableTypes()
{
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-rpm"),
    };
    return types;
}

// inherits is true for the type itself and for its descendants, so a more specialised type is
// caught through a listed ancestor without an entry of its own.
bool downloadsIsRunnableType(const QMimeType& type)
{
    for (const QString& runnable : downloadsRunnableTypes()) {
        if (type.inherits(runnable))
            return true;
    }
    return false;
}

} // namespace

DownloadsWidget::DownloadsWidget(DownloadsService& service, WidgetMetrics metrics, QWidget* parent)
    : QAbstractButton(parent)
    , m_service(&service)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("downloads-face"));
    setToolTip(tooltipText);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // The three signals can share this list only because their member pointers have the same type;
    // one with other parameters needs its own connect.
    for (auto signal : {&DownloadsService::itemsChanged, &DownloadsService::statusChanged,
                        &DownloadsService::folderChanged}) {
        connect(&service, signal, this, [this] {
            syncAccessibility();
            update();
        });
    }
    connect(this, &QAbstractButton::clicked, this, &DownloadsWidget::showMenu);
    syncAccessibility();
}

DownloadsWidget::~DownloadsWidget()
{
    // The shown menu has no parent, so it would otherwise stay open after the face is gone.
    // deleteLater leaves the deletion to the event loop, in case the menu is still handling an
    // event.
    if (m_shownMenu)
        m_shownMenu->deleteLater();
}

QString DownloadsWidget::titleText() const
{
    // The first item is taken as the newest, so this relies on the service's order.
    if (!m_service || m_service->items().isEmpty())
        return fallbackTitle;
    return m_service->items().front().fileName();
}

QString DownloadsWidget::statusText() const { return m_service ? m_service->status() : QString(); }

QFont DownloadsWidget::titleFont() const
{
    QFont font = QApplication::font();
    font.setPixelSize(downloadsTitlePixels);
    font.setWeight(QFont::Medium);
    return font;
}

QFont DownloadsWidget::captionFont() const
{
    QFont font = QApplication::font();
    font.setPixelSize(downloadsCaptionPixels);
    font.setWeight(QFont::Normal);
    return font;
}

// The texts are painted by hand and never set as the button's text, so assistive tools learn them
// only from here.
void DownloadsWidget::syncAccessibility()
{
    setAccessibleName(titleText());
    setAccessibleDescription(statusText());
}

void DownloadsWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    update();
}

QSize DownloadsWidget::sizeHint() const { return QSize(int(m_metrics.width), int(m_metrics.height)); }

void DownloadsWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = rect();
    const bool dark = m_environment.darkAppearance;

    // The layout runs from both edges inwards. On a face 160 wide the glyph covers 0 to 19 and the
    // chevron 152 to 160; the text starts at 19 + 9 = 28 and may take 152 - 28 = 124.
    const QRectF glyph(area.left(), area.center().y() - glyphSize / 2, glyphSize, glyphSize);
    SymbolCatalog::paint(p, glyph, symbolName, glyphSize, WidgetStyle::blue());
    const QRectF chevron(area.right() - chevronSize, area.center().y() - chevronSize / 2, chevronSize, chevronSize);
    SymbolCatalog::paint(p, chevron, chevronName, chevronSize, WidgetStyle::tertiary(dark));

    // The two lines, centred as a pair between the glyph and the chevron.
    const QFont title = titleFont();
    const QFont caption = captionFont();
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF captionMetrics(caption);
    const double left = glyph.right() + spacing;
    // On a very narrow face the chevron would start left of the text, and the limit keeps the
    // elision width from going negative.
    const double width = std::max(0.0, chevron.left() - left);
    // drawText places the baseline, so top is tracked as the upper edge of each line and the
    // font's ascent is added when drawing.
    double top = area.center().y() - (titleMetrics.height() + lineSpacing + captionMetrics.height()) / 2;
    p.setFont(title);
    p.setPen(WidgetStyle::primary(dark));
    // A long name keeps its beginning and its end.
    p.drawText(QPointF(left, top + titleMetrics.ascent()), titleMetrics.elidedText(titleText(), Qt::ElideMiddle, width));
    top += titleMetrics.height() + lineSpacing;
    p.setFont(caption);
    p.setPen(WidgetStyle::secondary(dark));
    p.drawText(QPointF(left, top + captionMetrics.ascent()),
               captionMetrics.elidedText(statusText(), Qt::ElideRight, width));
}

// Builds a snapshot that the caller owns; later changes in the service do not alter a menu that is
// already open. With no service it is empty, and with no items it opens with the status as a
// disabled line.
std::unique_ptr<QMenu> DownloadsWidget::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("downloads-menu"));
    if (!m_service)
        return menu;
    const DownloadsService& service = *m_service;
    QPointer<DownloadsWidget> self(this);
    if (service.items().isEmpty()) {
        QAction* status = menu->addAction(service.status());
        status->setEnabled(false);
    }
    for (const RecentDownload& item : service.items()) {
        QMenu* file = menu->addMenu(literalMenuText(item.fileName()));
        // The path is copied into each action, because the item belongs to a list the service may
        // replace while the menu is open.
        const QString path = item.url.toLocalFile();
        connect(file->addAction(QStringLiteral("Open")), &QAction::triggered, this, [self, path] {
            if (self)
                self->openFile(path);
        });
        connect(file->addAction(QStringLiteral("Show in Folder")), &QAction::triggered, this, [self, path] {
            if (self)
                self->revealFile(path);
        });
        connect(file->addAction(QStringLiteral("Copy path")), &QAction::triggered, this, [self, path] {
            if (self)
                self->copyPath(path);
        });
    }
    // Opening and refreshing are offered only when a folder is set, while choosing one is offered
    // in either case.
    if (service.folder()) {
        const QString folder = *service.folder();
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Open folder")), &QAction::triggered, this, [self, folder] {
            if (self)
                self->openFolder(folder);
        });
        connect(menu->addAction(QStringLiteral("Refresh")), &QAction::triggered, this, [self] {
            if (self && self->m_service)
                self->m_service->refresh();
        });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Choose folder\u2026")), &QAction::triggered, this, [self] {
        if (self && self->m_service)
            self->m_service->chooseFolder();
    });
    return menu;
}

void DownloadsWidget::showMenu()
{
    // Closing comes first, since the pointer can follow only one menu and the destructor cleans up
    // only the one it follows.
    if (m_shownMenu)
        m_shownMenu->close();
    // Ownership passes from the unique pointer to the menu itself, which deletes itself on
    // closing; that also clears m_shownMenu. popup returns at once, so nothing after it may assume
    // that a choice has been made.
    QMenu* menu = makeMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_shownMenu = menu;
    menu->popup(mapToGlobal(QPoint(0, 0)));
}

bool DownloadsWidget::opensDirectly(const QString& path)
{
    struct stat status;
    // lstat looks at the link and not at its target, so a symbolic link fails the regular-file
    // test below and is revealed. An empty path or a missing file is refused here.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode))
        return false;
    // One execute bit for anybody is enough to refuse: mode 0644 shares no bit with 0111 and goes
    // on, while 0744 leaves 0100 and stops.
    if (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return false;
    if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return false;
    // By name and by content: a program saved without its permission bit or
    // under a harmless-looking name is still a program.
    const QMimeDatabase types;
    // The two lookups are separate because a single combined one yields one answer and could hide
    // a disagreement. A shell script named "notes.txt" passes by its extension and is caught by
    // its content.
    if (downloadsIsRunnableType(types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)))
        return false;
    if (downloadsIsRunnableType(types.mimeTypeForFile(path, QMimeDatabase::MatchContent)))
        return false;
    return true;
}

void DownloadsWidget::openFile(const QString& path)
{
    // The test runs when the entry is chosen, not when the menu is built, so a file made
    // executable in between is still revealed.
    if (!opensDirectly(path)) {
        revealFile(path);
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_actions.openUrl)
        m_actions.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void DownloadsWidget::revealFile(const QString& path)
{
    // Without a reveal object nothing happens, which also holds for an "Open" that was turned into
    // a reveal.
    if (m_actions.reveal)
        m_actions.reveal->reveal(path);
}

void DownloadsWidget::copyPath(const QString& path)
{
    if (m_actions.copyText) {
        m_actions.copyText(path);
        return;
    }
    // The path alone, as plain text, in place of everything on the clipboard.
    auto* data = new QMimeData;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    data->setText(path);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void DownloadsWidget::openFolder(const QString& path)
{
    // The folder skips opensDirectly, which accepts regular files only and would refuse every
    // directory.
    const QUrl url = QUrl::fromLocalFile(path);
    if (m_actions.openUrl)
        m_actions.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace pierlane
