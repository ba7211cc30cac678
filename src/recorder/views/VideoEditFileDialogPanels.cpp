/*
 * Runs the editor's file panels and questions as Qt dialogs and reports each result through a
 * callback. chooseSaveFile() and chooseOpenFile() share showFileDialog(), which derives filters
 * and suffixes from the request's MIME types and named file types. When a dialog finishes, its
 * handler works out the answer, clears the member pointer and passes the answer to deliver(),
 * which queues it on this object. One file dialog and one question box can be open side by side,
 * as each has its own pointer.
 */
#include "recorder/views/VideoEditFileDialogPanels.h"

#include "recorder/views/RecordingFileDialogSavePanel.h"
#include "widgets/kit/FileDialogFolders.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace pierlane {

namespace {

// A family's name for its filter: "video" gives "Video files".
QString familyLabel(const QString& family)
{
    if (family.isEmpty())
        return QStringLiteral("Files");
    return family.left(1).toUpper() + family.mid(1) + QStringLiteral(" files");
}

struct TypeFilter {
    QString label;
    QStringList patterns; // "*.mp4"
};

// One filter per requested MIME type or family, then per named file type.
std::vector<TypeFilter> typeFilters(const VideoEditPanels::FileRequest& request)
{
    std::vector<TypeFilter> filters;
    const QMimeDatabase database;
    for (const QString& name : request.mimeTypes) {
        TypeFilter filter;
        if (name.endsWith(QStringLiteral("/*"))) {
            const QString family = name.left(name.size() - 2);
            filter.label = familyLabel(family);
            for (const QMimeType& type : database.allMimeTypes()) {
                // The slash is part of the prefix, so that a family matches whole names and not
                // longer ones that merely begin alike.
                if (type.name().startsWith(family + QLatin1Char('/')))
                    filter.patterns += type.globPatterns();
            }
        } else {
            const QMimeType type = database.mimeTypeForName(name);
            // A type the database doesn't know is dropped. If nothing else is requested, the list
            // ends up empty and the dialog shows any file.
            if (!type.isValid())
                continue;
            filter.label = type.comment().isEmpty() ? name : type.comment();
            filter.patterns = type.globPatterns();
        }
        // Types of one family can share a pattern. Sorting then makes the filter text independent
        // of the order in which the database lists its types.
        filter.patterns.removeDuplicates();
        std::sort(filter.patterns.begin(), filter.patterns.end());
        if (!filter.patterns.isEmpty())
            filters.push_back(std::move(filter));
    }
    // Named types come after the MIME types and are taken as they are: a suffix "gif" gives the
    // single pattern "*.gif".
    for (const auto& [description, suffix] : request.fileTypes)
        filters.push_back({description, {QStringLiteral("*.") + suffix}});
    return filters;
}

QString filterText(const TypeFilter& filter)
{
    // Gives the form QFileDialog parses, such as "Video files (*.mkv *.mp4)", with the patterns
    // parted by spaces inside the brackets.
    return filter.label + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The suffixes the request's types accept, without the dot.
QStringList acceptedSuffixes(const VideoEditPanels::FileRequest& request)
{
    QStringList suffixes;
    for (const TypeFilter& filter : typeFilters(request)) {
        for (const QString& pattern : filter.patterns) {
            // A pattern without the leading "*." has no suffix to read off, as with one that names
            // a whole file.
            if (!pattern.startsWith(QStringLiteral("*.")))
                continue;
            const QString suffix = pattern.mid(2);
            // Plain suffixes only, no further wildcards.
            if (std::none_of(suffix.begin(), suffix.end(), [](QChar c) { return c == u'*' || c == u'?' || c == u'['; }))
                suffixes.append(suffix);
        }
    }
    return suffixes;
}

} // namespace

VideoEditFileDialogPanels::VideoEditFileDialogPanels(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
}

VideoEditFileDialogPanels::~VideoEditFileDialogPanels()
{
    // Gone without answering: nothing is left to take the answers.
    if (m_fileDialog) {
        // Cuts every connection from the dialog to this object, so the close that follows can't
        // start the finished handler while the object is being destroyed.
        QObject::disconnect(m_fileDialog, nullptr, this, nullptr);
        m_fileDialog->close();
    }
    if (m_questionBox) {
        QObject::disconnect(m_questionBox, nullptr, this, nullptr);
        m_questionBox->close();
    }
}

void VideoEditFileDialogPanels::setWindow(QWidget* window)
{
    // Applies to dialogs made from now on; one already open keeps the window it was created with.
    m_window = window;
}

QStringList VideoEditFileDialogPanels::nameFilters(const FileRequest& request)
{
    const std::vector<TypeFilter> filters = typeFilters(request);
    QStringList texts;
    // A single filter needs no combined entry, which would only repeat it. With two or more, the
    // combined one comes first and so is the one the dialog starts with.
    if (filters.size() > 1) {
        TypeFilter all{QStringLiteral("Supported files"), {}};
        for (const TypeFilter& filter : filters)
            all.patterns += filter.patterns;
        all.patterns.removeDuplicates();
        texts.append(filterText(all));
    }
    for (const TypeFilter& filter : filters)
        texts.append(filterText(filter));
    return texts;
}

QString VideoEditFileDialogPanels::defaultSuffix(const FileRequest& request)
{
    const QMimeDatabase database;
    for (const QString& name : request.mimeTypes) {
        if (name.endsWith(QStringLiteral("/*")))
            continue;
        const QMimeType type = database.mimeTypeForName(name);
        if (type.isValid() && !type.preferredSuffix().isEmpty())
            return type.preferredSuffix();
    }
    // Reached when no MIME type gave a suffix; the first named file type then counts. With none of
    // those either, the empty result leaves typed names as they are.
    if (!request.fileTypes.isEmpty())
        return request.fileTypes.first().second;
    return {};
}

void VideoEditFileDialogPanels::deliver(std::function<void()> answer)
{
    // After the dialog's own handling and the caller's return.
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

void VideoEditFileDialogPanels::chooseSaveFile(const FileRequest& request, FileAnswer answer)
{
    showFileDialog(request, true, std::move(answer));
}

void VideoEditFileDialogPanels::chooseOpenFile(const FileRequest& request, FileAnswer answer)
{
    showFileDialog(request, false, std::move(answer));
}

void VideoEditFileDialogPanels::showFileDialog(const FileRequest& request, bool saving, FileAnswer answer)
{
    // Must come before the new dialog is stored: reject() runs the old dialog's finished handler
    // at once, which queues its empty answer and clears m_fileDialog.
    cancel();
    auto* dialog = new QFileDialog(m_window, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(m_window ? Qt::WindowModal : Qt::NonModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An export never replaces a file (a taken name gets the next number):
    // asking whether to replace one would tell the user something false.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, saving && request.neverReplaces);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    const QStringList filters = nameFilters(request);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    // Opening picks a file that exists, so its name must not be changed; the empty suffix switches
    // off both the dialog's default and the step in the finished handler.
    const QString suffix = saving ? defaultSuffix(request) : QString();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    // Each kind of panel (its title says what it is for) opens where the
    // last one of its kind was answered, else in the folder asked for, else
    // at home.
    m_folders.open(dialog, (saving ? QStringLiteral("save:") : QStringLiteral("open:")) + request.title,
                   request.directory && request.directory->isLocalFile() ? request.directory->toLocalFile()
                                                                         : QString());
    if (saving && !request.nameFieldValue.isEmpty())
        dialog->selectFile(request.nameFieldValue);
    if (!request.message.isEmpty())
        RecordingFileDialogSavePanel::addMessage(dialog, request.message, QStringLiteral("videoEditPanelMessage"));
    // Worked out now and captured by value, so the handler doesn't depend on the request living on
    // after this call.
    const QStringList accepted = saving ? acceptedSuffixes(request) : QStringList();
    QObject::connect(dialog, &QFileDialog::finished, this,
                     [this, dialog, suffix, accepted, answer = std::move(answer)](int result) {
                         std::optional<QUrl> chosen;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
                             QString path = QDir::cleanPath(files.first());
                             // Any suffix the request accepts is kept, not just the default. With
                             // default "mp4" and "mov" also accepted, "clip.mov" stays, while
                             // "clip.v2" becomes "clip.v2.mp4".
                             if (!suffix.isEmpty()
                                 && !accepted.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
                                 path = RecordingFileDialogSavePanel::withSuffix(path, suffix);
                             chosen = QUrl::fromLocalFile(path);
                         }
                         // Cleared before the answer is delivered, so an answer that opens another
                         // panel doesn't find this one still registered. The comparison keeps a
                         // different dialog's pointer untouched.
                         if (m_fileDialog == dialog)
                             m_fileDialog = nullptr;
                         // The queued call holds its own copies of the answer and the URL, because
                         // the dialog and this handler may be gone when it runs. If this object is
                         // destroyed first, the queued call is dropped.
                         deliver([answer, chosen] { answer(chosen); });
                     });
    m_fileDialog = dialog;
    dialog->open();
}

void VideoEditFileDialogPanels::ask(const Question& question, QuestionAnswer answer)
{
    if (m_questionBox) {
        // One question at a time: the earlier one is dismissed.
        m_questionBox->reject();
    }
    auto* box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(question.message);
    box->setInformativeText(question.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& title : question.buttons) {
        // One role for all keeps them in the order asked for.
        QPushButton* button = box->addButton(title, QMessageBox::ActionRole);
        // The list follows question.buttons, so a button's position here is the index that is
        // reported back.
        buttons.append(button);
    }
    // The first title asked for becomes the one that Return presses.
    if (!buttons.isEmpty())
        box->setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    // The result code is ignored, since it has no defined meaning for custom buttons. The clicked
    // button is looked up instead: the second title gives 1, and a box dismissed without a click
    // gives -1 and so an empty answer.
    QObject::connect(box, &QMessageBox::finished, this, [this, box, buttons, answer = std::move(answer)](int) {
        std::optional<int> pressed;
        const qsizetype index = buttons.indexOf(box->clickedButton());
        if (index >= 0)
            pressed = int(index);
        if (m_questionBox == box)
            m_questionBox = nullptr;
        deliver([answer, pressed] { answer(pressed); });
    });
    m_questionBox = box;
    box->open();
}

void VideoEditFileDialogPanels::cancel()
{
    // Rejecting goes through the finished handler, so the caller still gets an empty answer. An
    // open question box is left alone.
    if (m_fileDialog)
        m_fileDialog->reject();
}

} // namespace pierlane
