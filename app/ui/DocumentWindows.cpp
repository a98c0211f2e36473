/*
 * Makes, places and lists the windows of files opened from disk or created anew, for the session's
 * document list. Open asks for a name through AskFileName and lets the list bring an already open
 * file forward. Otherwise it builds a window with MakeFileWindow and lists it with Place. The list
 * calls AddEntry and RemoveEntry for each file's menu item, and WireParamWindow reports a
 * parameter window's closing and renaming back to it. TMdiDocument links a list entry to its MDI
 * window; SetCommands must have run before any file window is made, since the windows receive its
 * pointers.
 */
#include "app/ui/DocumentWindows.h"

#include "app/ui/Form_MessageDialog.h"
#include "files/ParamFile.h"
#include "files/ui/Form_ParamSave.h"
#include "model/PreparedSet.h"
#include "params/ui/Form_ParamOpen.h"
#include "params/ui/Form_Parameters.h"
#include "session/Session.h"
#include "sim/model/SimModel.h"

#include <QAction>
#include <QDateTime>
#include <QInputDialog>
#include <QLocale>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>
#include <chrono>

namespace tvx {

namespace {

// A file's window in the area, as the document list brings it forward.
class TMdiDocument final : public IDocumentWindow {
public:
    TMdiDocument(QMdiArea& area, QMdiSubWindow& window) : area_(area), window_(&window) {}
    void BringForward() override {
        if (!window_) return;
        // showNormal, unlike show, also restores a minimised or maximised window.
        window_->showNormal();
        area_.setActiveSubWindow(window_);
        window_->raise();
    }
    QMdiSubWindow* Window() const { return window_; }

private:
    QMdiArea& area_;
    // A guarded pointer: once Qt has deleted the window it reads as null, and BringForward then
    // does nothing.
    QPointer<QMdiSubWindow> window_;
};

} // namespace

TDocumentWindows::TDocumentWindows(TSession& session, TChildWindows& windows, TRawLog& logStore,
                                   TFolderSettings& folders, QMenu& paramsMenu, QMenu& logsMenu, QObject* parent)
    : QObject(parent), session_(session), windows_(windows), logStore_(logStore), folders_(folders),
      paramsMenu_(paramsMenu), logsMenu_(logsMenu) {
    // The document list reports its entries through this object until the destructor unregisters
    // it.
    session_.Documents().SetMenus(this);
}

TDocumentWindows::~TDocumentWindows() {
    session_.Documents().SetMenus(nullptr);
}

void TDocumentWindows::SetCommands(IMainCommands* commands, ILogWindowHost* logHost) {
    commands_ = commands;
    logHost_ = logHost;
}

std::optional<QString> TDocumentWindows::AskFileName(TOpenFileKind kind, bool save) {
    const bool log = kind == TOpenFileKind::LogFile;
    const std::string_view folderKind = log ? folderkind::Log : folderkind::Param;
    std::optional<QString> chosen;
    // A source set through SetLogFileNameSource or SetParamFileNameSource replaces the dialog, and
    // its answer is remembered like a dialog's.
    if (log && logFileName_) {
        chosen = logFileName_(save);
    } else if (!log && paramFileName_) {
        chosen = paramFileName_();
    } else {
        QFileDialog dialog(windows_.area->window());
        if (log)
            ConfigureLogFileDialog(dialog, save);
        else
            ConfigureParamOpenDialog(dialog);
        if (const auto folder = folders_.StartFolder(folderKind); !folder.empty())
            dialog.setDirectory(QString::fromStdString(folder));
        // Cancelled, or accepted with no file: nothing is remembered and nothing opens.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        chosen = dialog.selectedFiles().front();
    }
    if (chosen) folders_.Remember(folderKind, chosen->toStdString());
    return chosen;
}

void TDocumentWindows::Open(TOpenFileKind kind) {
    const auto chosen = AskFileName(kind, false);
    // A name that is not an existing file is dropped without a message, including a source's
    // answer.
    if (!chosen || !QFileInfo::exists(*chosen)) return;
    const std::string path = chosen->toStdString();
    // A path that is already open brings its window forward instead of making a second one.
    if (session_.Documents().BringForward(kind, path)) return;
    QMdiSubWindow* window = MakeFileWindow(kind, path);
    if (window) Place(kind, path, *window);
}

void TDocumentWindows::Place(TOpenFileKind kind, const std::string& path, QMdiSubWindow& shown) {
    QMdiSubWindow* window = &shown;
    QMdiArea& area = *windows_.area;
    session_.Documents().Add(kind, path, std::make_unique<TMdiDocument>(area, *window));
    window->show();
    // The area's own placement may put a new window below what the frame shows
    // (the area has no scroll bars): moved up and left until it is all in view.
    if (kind == TOpenFileKind::ParamFile) {
        // Example: in an 800×600 viewport, a 300×200 window placed at (700, 500) moves to (500,
        // 400). A window larger than the viewport goes to 0, keeping its top left corner in view.
        // The max(0, …) keeps the upper bound from dropping below the lower one, which std::clamp
        // does not allow.
        const QSize size = area.viewport()->size();
        const QRect placed = window->geometry();
        window->move(std::clamp(placed.x(), 0, std::max(0, size.width() - placed.width())),
                     std::clamp(placed.y(), 0, std::max(0, size.height() - placed.height())));
    }
    area.setActiveSubWindow(window);
}

QMdiSubWindow* TDocumentWindows::MakeFileWindow(TOpenFileKind kind, const std::string& path) {
    QMdiArea* area = windows_.area;
    if (kind == TOpenFileKind::LogFile) {
        // The log window needs logHost_, so SetCommands must have been called by now.
        auto* window = new TForm_Log(TForm_Log::kFileTag, session_.Converter(), logStore_, *windows_.messages,
                                     *logHost_, area);
        if (window->OpenLog(path)) return window;
        // The failure has been shown; a window that could not load its file never appears.
        area->removeSubWindow(window);
        delete window;
        return nullptr;
    }
    auto* window = new TForm_ParamOpen(session_.Converter(), *windows_.messages, *windows_.select,
                                       *windows_.parameters, area);
    if (!window->Create(path)) {
        area->removeSubWindow(window);
        delete window;
        return nullptr;
    }
    // Only a window that loaded its file is wired, so the list hears of its closing and renaming.
    WireParamWindow(*window);
    return window;
}

void TDocumentWindows::NewParamFile() {
    // The choices are the converter types found in the cache folders, each shown as type, software
    // version and its file's time, with the sample converter last. An index below seen.size()
    // picks a cached type; the last index picks the sample.
    const std::vector<TSeenConverterType> seen = ListSeenConverterTypes(session_.CacheFolders());
    QStringList choices;
    for (const TSeenConverterType& type : seen) {
        // The file's time on the system clock: its distance from now on both clocks.
        const auto age = std::filesystem::file_time_type::clock::now() - type.Time;
        // Example: a file written 90 s ago by the file clock is shown as system now minus 90 s,
        // whatever the epochs of the two clocks are.
        const auto when = std::chrono::system_clock::now() -
                          std::chrono::duration_cast<std::chrono::system_clock::duration>(age);
        const QDateTime time = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
        choices << QString::fromStdString(type.TypeText + ", " + type.SoftwareVersion + " — ") +
                       QLocale().toString(time, QLocale::ShortFormat);
    }
    choices << QString::fromUtf8(newsettext::Sample);
    int chosen = -1;
    if (newSetChooser_) {
        chosen = newSetChooser_(choices);
    } else {
        bool ok = false;
        const QString item = QInputDialog::getItem(windows_.area->window(), QString::fromUtf8(newsettext::Caption),
                                                   QString::fromUtf8(newsettext::Prompt), choices, 0, false, &ok);
        // A cancelled dialog gives -1, as a chooser that declines does.
        chosen = ok ? static_cast<int>(choices.indexOf(item)) : -1;
    }
    // Any answer outside the list, including -1, makes nothing.
    if (chosen < 0 || chosen >= choices.size()) return;

    TFrequencyConverter model;
    const auto index = static_cast<std::size_t>(chosen);
    // An empty string means success; any other text is the failure to show.
    const std::string failure =
        index < seen.size() ? PreparedSetFromCache(seen[index].File, model) : SamplePreparedSet(model);
    if (!failure.empty()) {
        windows_.messages->QueueLine(failure);
        windows_.messages->Show(TIconKind::Error, parmsg::Caption, newsettext::Caption, btn::Ok);
        return;
    }
    // Untitled windows are told apart by their names until they are saved.
    const std::string name = session_.Documents().FreeName(TOpenFileKind::ParamFile, filetext::Untitled);
    auto* window = new TForm_ParamOpen(session_.Converter(), *windows_.messages, *windows_.select,
                                       *windows_.parameters, windows_.area);
    // The model is moved into the window and not used after this.
    window->CreatePrepared(std::move(model), name);
    WireParamWindow(*window);
    Place(TOpenFileKind::ParamFile, name, *window);
}

void TDocumentWindows::WireParamWindow(TForm_ParamOpen& form) {
    TForm_ParamOpen* window = &form;
    window->SetCommands(commands_);
    // The closed window's name, as it stands then, takes its entry off the list.
    connect(window, &TForm_ParamOpen::Closed, this, [this](const QString& closed) {
        session_.Documents().Remove(TOpenFileKind::ParamFile, closed.toStdString());
    });
    // Answers, for the window, whether any open parameter file is listed under the given path.
    window->SetPathTaken([this](const std::string& other) {
        return session_.Documents().Find(TOpenFileKind::ParamFile, other) != nullptr;
    });
    // When the window's path changes, its list entry follows it from the old name to the new one.
    connect(window, &TForm_ParamOpen::PathChanged, this, [this](const QString& before, const QString& now) {
        session_.Documents().Rename(TOpenFileKind::ParamFile, before.toStdString(), now.toStdString());
    });
}

template <class TWindow> std::vector<TWindow*> TDocumentWindows::Windows(TOpenFileKind kind) const {
    std::vector<TWindow*> windows;
    // Each listed document is made by Place as a TMdiDocument, which the static_cast relies on.
    // qobject_cast gives null for a window of another type or an already deleted one, and those
    // are left out.
    for (IDocumentWindow* document : session_.Documents().Windows(kind))
        if (auto* window = qobject_cast<TWindow*>(static_cast<TMdiDocument*>(document)->Window()))
            windows.push_back(window);
    return windows;
}

std::vector<TForm_ParamOpen*> TDocumentWindows::ParamFileWindows() const {
    return Windows<TForm_ParamOpen>(TOpenFileKind::ParamFile);
}

std::vector<TForm_Log*> TDocumentWindows::LogFileWindows() const {
    return Windows<TForm_Log>(TOpenFileKind::LogFile);
}

QMenu& TDocumentWindows::MenuOf(TOpenFileKind kind) const {
    return kind == TOpenFileKind::ParamFile ? paramsMenu_ : logsMenu_;
}

void TDocumentWindows::AddEntry(TOpenFileKind kind, int entry, const std::string& name, const std::string& path) {
    const QString hint = QString::fromStdString(path);
    QAction* item = MenuOf(kind).addAction(QString::fromStdString(name));
    item->setToolTip(hint);
    item->setStatusTip(hint);
    // Only the file entries carry data; the fixed items before them have none.
    item->setData(hint);
    // The item reports only its entry number; the document list decides what choosing it does.
    connect(item, &QAction::triggered, this, [this, entry] { session_.Documents().EntryChosen(entry); });
    // Held as a QPointer, so an item deleted elsewhere reads as null in RemoveEntry.
    entries_[entry] = item;
}

void TDocumentWindows::RemoveEntry(TOpenFileKind kind, int entry) {
    const auto it = entries_.find(entry);
    // An unknown entry number is ignored.
    if (it == entries_.end()) return;
    if (QAction* item = it->second) {
        MenuOf(kind).removeAction(item);
        // deleteLater leaves the deletion to the event loop, so an entry removed from within its
        // own triggered handler does not delete the sender while it runs.
        item->deleteLater();
    }
    entries_.erase(it);
}

} // namespace tvx
