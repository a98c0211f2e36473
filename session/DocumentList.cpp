/*
 * Keeps the open documents in a vector in the order they were added, each found by its kind and
 * path, and mirrors every add, remove and rename into the menus when menus are set, then calls the
 * change handler. Entry numbers come from a counter that only grows, so a number is never given to
 * two documents, even after one leaves. The menus may be set after documents were added; those
 * earlier documents get no entry then.
 */
#include "session/DocumentList.h"

#include <algorithm>
#include <filesystem>

namespace tvx {

// A linear search. The pointer returned stays valid only until the vector next grows or loses an
// element, since either can move its elements.
const TDocument* TDocumentList::Find(TOpenFileKind kind, const std::string& path) const {
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [&](const TDocument& d) { return d.kind == kind && d.path == path; });
    return it == documents_.end() ? nullptr : &*it;
}

bool TDocumentList::BringForward(TOpenFileKind kind, const std::string& path) {
    const TDocument* document = Find(kind, path);
    if (!document) return false;
    document->window->BringForward();
    return true;
}

bool TDocumentList::Add(TOpenFileKind kind, const std::string& path,
                        std::unique_ptr<IDocumentWindow> window) {
    // A path already open is brought forward and false returned; the window passed in is then
    // destroyed when the parameter goes out of scope.
    if (BringForward(kind, path)) return false;
    // Numbers start at 1: three adds give 1, 2, 3; removing 2 and adding again gives 4.
    const int entry = nextEntry_++;
    documents_.push_back({kind, path, std::move(window), entry});
    // The menu shows only the file name, for example "a.par" for "/data/a.par", with the full path
    // as its hint.
    if (menus_) menus_->AddEntry(kind, entry, std::filesystem::path(path).filename().string(), path);
    if (changed_) changed_();
    return true;
}

void TDocumentList::EntryChosen(int entry) {
    // An entry number no document holds does nothing.
    for (const TDocument& document : documents_)
        if (document.entry == entry) document.window->BringForward();
}

void TDocumentList::Remove(TOpenFileKind kind, const std::string& path) {
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [&](const TDocument& d) { return d.kind == kind && d.path == path; });
    if (it == documents_.end()) return;
    // Copied before the erase, which invalidates the iterator.
    const int entry = it->entry;
    documents_.erase(it);
    if (menus_) menus_->RemoveEntry(kind, entry);
    if (changed_) changed_();
}

std::string TDocumentList::FreeName(TOpenFileKind kind, const std::string& base) const {
    std::string name = base;
    // The names are checked against paths. With "Params" and "Params 2" open, this yields "Params
    // 3".
    for (int n = 2; Find(kind, name); ++n) name = base + " " + std::to_string(n);
    return name;
}

bool TDocumentList::Rename(TOpenFileKind kind, const std::string& before, const std::string& now) {
    // The same name succeeds only when the document is open; nothing changes and the handler is
    // not called.
    if (before == now) return Find(kind, before) != nullptr;
    if (Find(kind, now)) return false;
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [&](const TDocument& d) { return d.kind == kind && d.path == before; });
    if (it == documents_.end()) return false;
    it->path = now;
    if (menus_) {
        // A new entry at the end: the menu lists the files in the order they got their names.
        menus_->RemoveEntry(kind, it->entry);
        // Without menus the document keeps its old entry number.
        it->entry = nextEntry_++;
        menus_->AddEntry(kind, it->entry, std::filesystem::path(now).filename().string(), now);
    }
    if (changed_) changed_();
    return true;
}

std::vector<IDocumentWindow*> TDocumentList::Windows(TOpenFileKind kind) const {
    std::vector<IDocumentWindow*> windows;
    for (const TDocument& document : documents_)
        if (document.kind == kind) windows.push_back(document.window.get());
    return windows;
}

} // namespace tvx
