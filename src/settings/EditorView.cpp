#include "settings/EditorView.h"

#include "dock/model/DockStore.h"
#include "settings/SettingsPageContent.h"
#include "widgets/kit/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

namespace pierlane {

namespace {
constexpr int sidebarWidth = 210;
}

EditorView::EditorView(DockStore& store, SettingsNavigation& navigation, bool showsSidebar, UserDefaults& defaults,
                       const SettingsPageRegistry& pages, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_navigation(navigation)
    , m_defaults(defaults)
    , m_featurePages(pages)
    , m_showsSidebar(showsSidebar)
{
    SettingsStyle::apply(this);
    setObjectName(QStringLiteral("EditorView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new QListWidget(this);
    m_sidebar->setObjectName(QStringLiteral("EditorView.sidebar"));
    m_sidebar->setFixedWidth(sidebarWidth);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setVisible(showsSidebar);
    row->addWidget(m_sidebar);
    connect(m_sidebar, &QListWidget::currentRowChanged, this, &EditorView::pick);

    // The page column: the heading (title over subtitle) above the page.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("EditorView.page"));
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* heading = new QWidget(column);
    heading->setObjectName(QStringLiteral("EditorView.heading"));
    auto* headingStack = new QVBoxLayout(heading);
    headingStack->setContentsMargins(28, 24, 28, 12);
    headingStack->setSpacing(6);
    m_pageTitle = new QLabel(heading);
    m_pageTitle->setObjectName(QStringLiteral("EditorView.pageTitle"));
    QFont titleFont = m_pageTitle->font();
    titleFont.setPixelSize(23);
    titleFont.setWeight(QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_pageTitle->setFont(titleFont);
    m_pageTitle->setTextFormat(Qt::PlainText);
    m_pageSubtitle = new QLabel(heading);
    m_pageSubtitle->setObjectName(QStringLiteral("EditorView.pageSubtitle"));
    QFont subtitleFont = m_pageSubtitle->font();
    subtitleFont.setPixelSize(13);
    m_pageSubtitle->setFont(subtitleFont);
    m_pageSubtitle->setTextFormat(Qt::PlainText);
    m_pageSubtitle->setWordWrap(true);
    QPalette subtitlePalette = m_pageSubtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, SettingsStyle::secondary());
    m_pageSubtitle->setPalette(subtitlePalette);
    headingStack->addWidget(m_pageTitle);
    headingStack->addWidget(m_pageSubtitle);
    m_column->addWidget(heading);
    row->addWidget(column, 1);

    follow(navigation.selection());
    connect(&navigation, &SettingsNavigation::selectionChanged, this, &EditorView::follow);
}

void EditorView::follow(const SettingsNavigation::Selection& selection)
{
    const QSignalBlocker quiet(m_sidebar);
    if (m_listedSurface != selection.surface) {
        m_listedSurface = selection.surface;
        m_pages = settingsPages(selection.surface);
        m_sidebar->clear();
        for (SettingsPage page : m_pages)
            m_sidebar->addItem(title(page));
    }
    const auto listed = std::find(m_pages.begin(), m_pages.end(), selection.page);
    m_sidebar->setCurrentRow(listed == m_pages.end() ? -1 : int(listed - m_pages.begin()));

    m_pageTitle->setText(title(selection.page));
    m_pageTitle->setAccessibleName(title(selection.page));
    const QString pageSubtitle = subtitle(selection.page);
    m_pageSubtitle->setText(pageSubtitle);
    m_pageSubtitle->setVisible(!pageSubtitle.isEmpty());

    if (m_content && m_content->page() == selection.page)
        return;
    if (!m_store)
        return;
    auto* content =
        new SettingsPageContent(*m_store, selection.page, std::nullopt, false, m_featurePages, &m_defaults, this);
    if (m_content) {
        // The layout hands back the old page's item, which is ours to free.
        delete m_column->replaceWidget(m_content, content);
        // The old page may be the one asking for the change.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    } else {
        m_column->addWidget(content, 1);
    }
    m_content = content;
    m_content->show();
}

void EditorView::pick(int row)
{
    if (row < 0 || row >= int(m_pages.size()))
        return;
    m_navigation.select(m_pages[size_t(row)], m_navigation.selection().surface);
}

} // namespace pierlane
