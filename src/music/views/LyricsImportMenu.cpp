/*
 * Builds a lyric view's context menu afresh on each request from what the lyrics service holds at
 * that moment, and carries out the chosen item. An import runs in two halves: the track's key is
 * stored and the file chooser opened, then the chooser's callback hands the file and the stored
 * key to the service. Failures of import and removal meet in one error message, which announces
 * itself and raises the alert; closing the alert clears it. Those callbacks hold a guarded
 * pointer, so a late answer to a destroyed menu is dropped.
 */
#include "music/views/LyricsImportMenu.h"

#include "widgets/kit/FileDialogFolders.h"
#include "widgets/kit/ViewRelease.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

#include <memory>
#include <utility>

namespace pierlane {

namespace {

void lyricsMenuChooseFile(QWidget* parent, std::function<void(LyricsImportMenu::Choice)> done,
                          const FileDialogFolders& folders)
{
    auto* dialog = new QFileDialog(parent, LyricsImportMenu::importTitle());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    folders.open(dialog, QStringLiteral("lyrics"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(LyricsImportMenu::chooserFilter());
    // Both handlers share this flag, so `done` runs at most once, whichever signal comes first.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, finished](const QString& path) {
        if (std::exchange(*finished, true))
            return;
        done(LyricsImportMenu::Choice{path, false, QString()});
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [done, finished] {
        if (std::exchange(*finished, true))
            return;
        done(LyricsImportMenu::Choice{std::nullopt, true, QString()});
    });
    dialog->open();
}

void lyricsMenuShowAlert(QWidget* parent, const QString& message, std::function<void()> closed)
{
    // One alert per view: a later failure replaces the shown message.
    const QString name = QStringLiteral("lyricsImportAlert");
    if (parent) {
        // Looks only among the view's own children, so an alert inside a nested widget is not
        // taken for this one. The new `closed` is dropped here: the one given when the alert was
        // created still fires.
        if (auto* shown = parent->findChild<QMessageBox*>(name, Qt::FindDirectChildrenOnly)) {
            shown->setText(message);
            return;
        }
    }
    auto* alert = new QMessageBox(parent);
    alert->setObjectName(name);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowTitle(LyricsImportMenu::alertTitle());
    alert->setText(message);
    alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    QObject::connect(alert, &QMessageBox::finished, alert, [closed] { closed(); });
    alert->open();
}

} // namespace

QString LyricsImportMenu::aboutTitle(const std::optional<QString>& source)
{
    return QStringLiteral("About ") + source.value_or(QStringLiteral("lyrics source"));
}

QString LyricsImportMenu::chooserFilter()
{
    return QStringLiteral("Lyrics (*.lrc *.LRC *.txt *.TXT);;Plain text (*.txt *.text *.md);;All files (*)");
}

LyricsImportMenu::LyricsImportMenu(QWidget* view, LyricsService* lyrics,
                                   std::function<std::optional<PlayingItem>()> item, Presenter presenter)
    : QObject(view)
    , m_view(view)
    , m_lyrics(lyrics)
    , m_item(std::move(item))
    , m_presenter(std::move(presenter))
{
    // Each empty slot gets its default on its own, so a caller can replace one part and keep the
    // others.
    if (!m_presenter.chooseFile) {
        // The next lyrics file is looked for where the last one was found.
        m_presenter.chooseFile = [folders = FileDialogFolders()](QWidget* parent, std::function<void(Choice)> done) {
            lyricsMenuChooseFile(parent, std::move(done), folders);
        };
    }
    if (!m_presenter.showAlert)
        m_presenter.showAlert = lyricsMenuShowAlert;
    if (!m_presenter.openURL)
        m_presenter.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// `view` must not be null. It becomes the menu's parent, so the returned pointer lives no longer
// than the view; a second attach to the same view would add a second handler to each click.
LyricsImportMenu* LyricsImportMenu::attach(QWidget* view, LyricsService* lyrics,
                                           std::function<std::optional<PlayingItem>()> item, Presenter presenter)
{
    auto* menu = new LyricsImportMenu(view, lyrics, std::move(item), std::move(presenter));
    // The whole rectangle answers, transparent parts included.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, menu, &LyricsImportMenu::showContextMenu);
    return menu;
}

void LyricsImportMenu::showContextMenu(const QPoint& position)
{
    if (!m_view)
        return;
    // The menu sits on the stack yet has the view as parent, so a view deleted while exec() runs
    // would delete it too; the hold below covers that time.
    QMenu menu(m_view);
    populate(&menu);
    if (menu.isEmpty())
        return;
    // What an item does may take the view away: it waits for the menu.
    const ViewRelease::NestedLoopHold hold(m_view);
    menu.exec(m_view->mapToGlobal(position));
}

void LyricsImportMenu::populate(QMenu* menu)
{
    if (!m_lyrics)
        return;
    using Case = LyricsState::Case;
    const Case kind = m_lyrics->state().kind();
    if (kind == Case::idle || kind == Case::unavailable || kind == Case::failed) {
        QAction* action = menu->addAction(importTitle(), this, &LyricsImportMenu::chooseImport);
        // Without a track that yields a query the item stays visible but disabled.
        action->setEnabled(LyricsQuery::from(m_item ? m_item() : std::nullopt).has_value());
    }
    const std::optional<QString>& source = m_lyrics->source();
    // The prefix marks lyrics that can be removed here; with its trailing space, "Local LRC"
    // matches and "Localized" does not.
    if (source && source->startsWith(QLatin1String("Local ")))
        menu->addAction(removeTitle(), this, &LyricsImportMenu::removeLocalLyrics);
    if (m_lyrics->sourceURL())
        menu->addAction(aboutTitle(source), this, &LyricsImportMenu::openSource);
}

void LyricsImportMenu::chooseImport()
{
    // The key is fixed before the chooser opens, so a track change while the user browses does not
    // file the lyrics under another song.
    m_importQuery = LyricsQuery::from(m_item ? m_item() : std::nullopt);
    if (!m_importQuery)
        return;
    m_importing = true;
    QPointer<LyricsImportMenu> self(this);
    m_presenter.chooseFile(m_view, [self](Choice choice) {
        if (self)
            self->completeImport(choice);
    });
}

void LyricsImportMenu::completeImport(const Choice& choice)
{
    m_importing = false;
    if (!m_importQuery)
        return;
    // Taking the key out ends the pending import on every path below, cancel included, and makes a
    // repeated completion return above.
    const LyricsQuery key = *std::exchange(m_importQuery, std::nullopt);
    if (choice.cancelled)
        return;
    std::optional<QString> failure;
    if (!choice.path)
        failure = choice.failure;
    else if (m_lyrics)
        failure = m_lyrics->importFile(*choice.path, key);
    if (failure)
        setErrorMessage(*failure);
}

void LyricsImportMenu::removeLocalLyrics()
{
    if (!m_lyrics)
        return;
    if (std::optional<QString> failure = m_lyrics->removeLocal(m_item ? m_item() : std::nullopt))
        setErrorMessage(*failure);
}

void LyricsImportMenu::openSource()
{
    if (m_lyrics && m_lyrics->sourceURL())
        m_presenter.openURL(*m_lyrics->sourceURL());
}

void LyricsImportMenu::dismissAlert()
{
    setErrorMessage(std::nullopt);
}

// An empty message only clears and notifies, which is why dismissAlert() can come through here
// without raising another alert.
void LyricsImportMenu::setErrorMessage(std::optional<QString> message)
{
    m_errorMessage = std::move(message);
    emit errorMessageChanged();
    if (m_errorMessage) {
        QPointer<LyricsImportMenu> self(this);
        m_presenter.showAlert(m_view, *m_errorMessage, [self] {
            if (self)
                self->dismissAlert();
        });
    }
}

} // namespace pierlane
