#pragma once
// The files open in windows of their own, as the desktop program shows them: the
// file dialogs (starting in the folder last used for their kind), a window per
// file in the MDI area, and its entry in the file kind's menu. Which files are open
// is the session's document list; this makes and finds their windows.
#include "app/ui/ChildWindows.h"
#include "base/Settings.h"
#include "session/DocumentList.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace tvx {

class IMainCommands;
class ILogWindowHost;
class TRawLog;
class TSession;
class TForm_ParamOpen;

class TDocumentWindows final : public QObject, public IDocumentMenus {
public:
    TDocumentWindows(TSession& session, TChildWindows& windows, TRawLog& logStore, TFolderSettings& folders,
                     QMenu& paramsMenu, QMenu& logsMenu, QObject* parent);
    ~TDocumentWindows() override;
    // What the file windows ask of the program (made after this).
    void SetCommands(IMainCommands* commands, ILogWindowHost* logHost);

    // Where the dialogs' answers come from; by default the dialogs are shown.
    using TLogFileNameSource = std::function<std::optional<QString>(bool save)>;
    using TParamFileNameSource = std::function<std::optional<QString>()>;
    void SetLogFileNameSource(TLogFileNameSource source) { logFileName_ = std::move(source); }
    void SetParamFileNameSource(TParamFileNameSource source) { paramFileName_ = std::move(source); }
    // Which converter type a new set is made of: the index in `choices`, or -1.
    using TNewSetChooser = std::function<int(const QStringList& choices)>;
    void SetNewSetChooser(TNewSetChooser chooser) { newSetChooser_ = std::move(chooser); }
    // A file's name from its dialog (or the test's source), starting in the folder
    // last used for its kind, which then remembers the answer. Parameter files are only opened here.
    std::optional<QString> AskFileName(TOpenFileKind kind, bool save);

    // Asks for a file of `kind` and brings its open window forward, or opens it in a new one.
    void Open(TOpenFileKind kind);
    // "Új → Paraméter fájl...": a set of a converter type whose tables were seen (or
    // the sample converter's) with every value at its default, in a new file window
    // named "Névtelen" until it is saved.
    void NewParamFile();
    // The windows of `kind`, in the order their files were opened.
    std::vector<TForm_ParamOpen*> ParamFileWindows() const;
    std::vector<TForm_Log*> LogFileWindows() const;

    // IDocumentMenus
    void AddEntry(TOpenFileKind kind, int entry, const std::string& name, const std::string& path) override;
    void RemoveEntry(TOpenFileKind kind, int entry) override;

private:
    // The window of a file read from `path`; null when it could not be read (the
    // failure has been shown).
    QMdiSubWindow* MakeFileWindow(TOpenFileKind kind, const std::string& path);
    void WireParamWindow(TForm_ParamOpen& window);
    // Lists the window and shows it, in view and active.
    void Place(TOpenFileKind kind, const std::string& path, QMdiSubWindow& shown);
    template <class TWindow> std::vector<TWindow*> Windows(TOpenFileKind kind) const;
    QMenu& MenuOf(TOpenFileKind kind) const;

    TSession& session_;
    TChildWindows& windows_;
    TRawLog& logStore_;
    TFolderSettings& folders_;
    QMenu& paramsMenu_;
    QMenu& logsMenu_;
    IMainCommands* commands_ = nullptr;
    ILogWindowHost* logHost_ = nullptr;
    TLogFileNameSource logFileName_;
    TParamFileNameSource paramFileName_;
    TNewSetChooser newSetChooser_;
    // The open documents' entries in their menus, by entry number.
    std::map<int, QPointer<QAction>> entries_;
};

} // namespace tvx
