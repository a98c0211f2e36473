#pragma once
// The files open in windows of their own (parameter files and log files): one
// list for both kinds, so that opening, bringing forward and closing work alike
// for each. A document is its kind and full path; at most one window per path and
// kind, each with exactly one entry in its kind's menu, added when it opens and
// removed when it closes. The window layer supplies the windows and the menus.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvx {

enum class TOpenFileKind { ParamFile, LogFile };

// One document's window, as the window layer shows it.
class IDocumentWindow {
public:
    virtual ~IDocumentWindow() = default;
    // Shown again: restored when minimised, made the active window, on top.
    virtual void BringForward() = 0;
};

// The menus that list the open documents, one per kind.
class IDocumentMenus {
public:
    // A new entry at the end of `kind`'s menu: `name` is shown, `path` its hint.
    virtual void AddEntry(TOpenFileKind kind, int entry, const std::string& name,
                          const std::string& path) = 0;
    virtual void RemoveEntry(TOpenFileKind kind, int entry) = 0;

protected:
    ~IDocumentMenus() = default;
};

struct TDocument {
    TOpenFileKind kind;
    std::string path;
    std::unique_ptr<IDocumentWindow> window;
    int entry; // its menu entry
};

class TDocumentList {
public:
    TDocumentList() = default;
    explicit TDocumentList(IDocumentMenus& menus) : menus_(&menus) {}
    // The menus that list the documents (made after the list); null: none.
    void SetMenus(IDocumentMenus* menus) { menus_ = menus; }
    // Called after a document was added or removed.
    void SetChangeHandler(std::function<void()> changed) { changed_ = std::move(changed); }
    TDocumentList(const TDocumentList&) = delete;
    TDocumentList& operator=(const TDocumentList&) = delete;

    // The open document of `kind` at `path`, or null.
    const TDocument* Find(TOpenFileKind kind, const std::string& path) const;
    // Brings the window of an open document forward; false when it is not open.
    bool BringForward(TOpenFileKind kind, const std::string& path);
    // A document whose window has just opened: listed, with its menu entry. A path
    // already open is not listed twice: its window comes forward instead (false).
    bool Add(TOpenFileKind kind, const std::string& path, std::unique_ptr<IDocumentWindow> window);
    // A menu entry was chosen: its document's window comes forward.
    void EntryChosen(int entry);
    // The window is closing: the document leaves the list with exactly its own entry.
    void Remove(TOpenFileKind kind, const std::string& path);
    // `base`, or "`base` 2", "`base` 3"...: the first name no open document of `kind` has.
    std::string FreeName(TOpenFileKind kind, const std::string& base) const;
    // The document at `before` was saved as `now`: its menu entry names the new file.
    // False (nothing changed) when `now` is another open document's or `before` is not open.
    bool Rename(TOpenFileKind kind, const std::string& before, const std::string& now);

    // The windows of `kind`, in the order their documents were opened.
    std::vector<IDocumentWindow*> Windows(TOpenFileKind kind) const;
    const std::vector<TDocument>& Documents() const { return documents_; }

private:
    IDocumentMenus* menus_ = nullptr;
    std::function<void()> changed_;
    std::vector<TDocument> documents_;
    int nextEntry_ = 1;
};

} // namespace tvx
