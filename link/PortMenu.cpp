/*
 * Keeps the port menu's items and opens ports on the port thread when an item is chosen, a path is
 * typed, a scan step runs or a lost port is reopened. The items are the system list, separators as
 * empty names, and up to kMaxOtherPorts typed paths marked other. Observers learn of changes to
 * the items, the check and the search flag through onChange_. currentPort_ names the port last
 * tried or open, and checked_ the item that shows it. Manual opens go through OpenNamed, which
 * closes any open port, forgets the lost port and journals a real open once startup has finished.
 */
#include "link/PortMenu.h"

#include "link/PortList.h"
#include "link/PortThread.h"
#include "base/Journal.h"
#include "base/TextTrim.h"

#include <algorithm>

namespace tvx {

TPortMenu::TPortMenu(TPortThread& thread, IStatusBar& statusBar, IJournal* journal, TListPorts listPorts,
                     std::function<void()> processMessages)
    : thread_(thread), statusBar_(statusBar), journal_(journal), listPorts_(std::move(listPorts)),
      processMessages_(std::move(processMessages)) {}

void TPortMenu::ProcessMessages() {
    if (processMessages_) processMessages_();
}

void TPortMenu::Notify(TPortMenuChange change) {
    if (onChange_) onChange_(change);
}

// Observers are notified only when the check actually moves.
void TPortMenu::SetChecked(std::optional<std::size_t> index) {
    if (checked_ == index) return;
    checked_ = index;
    Notify(TPortMenuChange::Check);
}

// Separators become empty names, and FillItems also clears the check. Typed paths that are not
// already listed follow one separator, or none when the list is empty. For example, system
// "ttyS0", "-", "SIM" with others "/dev/x" and "ttyS0" gives ttyS0, "", SIM, "", /dev/x (other).
void TPortMenu::FillItems() {
    items_.clear();
    checked_.reset();
    for (auto& name : listPorts_ ? listPorts_() : std::vector<std::string>{})
        items_.push_back(TPortItem{name == kPortSeparator ? std::string{} : std::move(name)});
    bool separated = items_.empty();
    for (const std::string& path : otherPorts_) {
        const bool listed = std::any_of(items_.begin(), items_.end(), [&](const TPortItem& i) { return i.name == path; });
        if (listed) continue;
        if (!separated) items_.push_back(TPortItem{});
        separated = true;
        items_.push_back(TPortItem{path, true});
    }
    Notify(TPortMenuChange::Items);
}

// Paths are trimmed; empty ones, "-" and repeats are dropped, and at most kMaxOtherPorts are kept,
// in their first order.
void TPortMenu::SetOtherPorts(std::vector<std::string> paths) {
    otherPorts_.clear();
    for (std::string& path : paths) {
        path = Trim(path);
        if (!path.empty() && path != kPortSeparator && otherPorts_.size() < kMaxOtherPorts &&
            std::find(otherPorts_.begin(), otherPorts_.end(), path) == otherPorts_.end())
            otherPorts_.push_back(std::move(path));
    }
}

// Returns true only when a port ended up open.
bool TPortMenu::OpenOtherPort(const std::string& typed) {
    const std::string path = Trim(typed);
    if (path.empty() || path == kPortSeparator) return false;
    // A port the system lists is its own item; one of the user's comes to the front.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].IsSeparator() && !items_[i].other && items_[i].name == path) {
            ChoosePort(i);
            return thread_.IsOpen();
        }
    OpenNamed(path, std::nullopt);
    if (!thread_.IsOpen()) return false;
    // A path that opened moves to the front of the list, and the list is cut back to
    // kMaxOtherPorts. The items are then rebuilt and its item is checked.
    otherPorts_.erase(std::remove(otherPorts_.begin(), otherPorts_.end(), path), otherPorts_.end());
    otherPorts_.insert(otherPorts_.begin(), path);
    if (otherPorts_.size() > kMaxOtherPorts) otherPorts_.resize(kMaxOtherPorts);
    FillItems();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == path) SetChecked(i);
    return true;
}

void TPortMenu::Rebuild() {
    FillItems();
    // The scan restarts from the top. An open current port is chosen again by name, which closes
    // and reopens it and checks its new index.
    scanIndex_ = 0;
    if (thread_.IsOpen() && !currentPort_.empty()) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].name == currentPort_) {
                ChoosePort(i);
                break;
            }
        }
    }
}

void TPortMenu::ChoosePort(std::size_t item) {
    if (item >= items_.size() || items_[item].IsSeparator()) return;
    OpenNamed(items_[item].name, item);
}

void TPortMenu::OpenNamed(const std::string& name, std::optional<std::size_t> item) {
    // Any open port is closed first, so only one port is ever held.
    if (thread_.IsOpen()) thread_.Close();
    // A port chosen by hand replaces the one waited for.
    thread_.ForgetLostPort();
    currentPort_ = name;
    SetChecked(item);
    statusBar_.SetPanel(0, currentPort_);
    thread_.SetPortName(currentPort_);
    thread_.SetReportOpenErrors(true);
    thread_.Open();
    // The supplied message pump runs between the open and the check of its outcome.
    ProcessMessages();
    const bool opened = thread_.IsOpen();
    // After a failed open nothing is checked and the status bar shows "-".
    if (!opened) {
        SetChecked(std::nullopt);
        statusBar_.SetPanel(0, kPortSeparator);
    }
    // A failed open has been reported by the open itself; the journal records
    // only ports that really opened.
    if (opened && startupFinished_ && journal_) {
        journal_->AddEntry(TEntryKind::Message, PortOpenedText(thread_.PortName()), colour::Blue);
        journal_->AddEntry(TEntryKind::Separator, {}, colour::Grey);
    }
}

// The first non-separator item whose name matches is chosen, typed paths included.
bool TPortMenu::ChoosePortByName(const std::string& name) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].IsSeparator() && items_[i].name == name) {
            ChoosePort(i);
            return true;
        }
    }
    return false;
}

// A name not in the menu is still opened, with no item checked.
void TPortMenu::ChooseDevice(const std::string& name) {
    if (!ChoosePortByName(name)) OpenNamed(name, std::nullopt);
}

void TPortMenu::ToggleSearch() { SetSearchEnabled(!search_); }

void TPortMenu::SetSearchEnabled(bool enabled) {
    if (search_ == enabled) return;
    search_ = enabled;
    Notify(TPortMenuChange::Search);
}

// Tries the items after scanIndex_ in turn, wrapping, each at most once, until one opens. With 4
// items and scanIndex_ 0 it tries 1, 2, 3 and then 0. With no items the loop never runs, so there
// is no modulo by zero.
void TPortMenu::ScanStep() {
    if (thread_.IsOpen()) thread_.Close();
    if (!thread_.IsOpen()) SetChecked(std::nullopt);
    scanTries_ = 0;
    thread_.SetReportOpenErrors(true);
    const std::size_t count = items_.size();
    // Separators, the simulator and typed paths are skipped, and currentPort_ is cleared for each
    // one skipped.
    while (!thread_.IsOpen() && scanTries_ < count) {
        ++scanTries_;
        scanIndex_ = (scanIndex_ + 1) % count;
        currentPort_ = items_[scanIndex_].name;
        // The simulator is never a converter on a real line, and a path the user
        // added may be any device: both are only chosen by hand.
        if (currentPort_.empty() || currentPort_ == kSimPortName || items_[scanIndex_].other) {
            currentPort_.clear();
            continue;
        }
        thread_.SetPortName(currentPort_);
        thread_.Open();
        if (thread_.IsOpen()) {
            SetChecked(scanIndex_);
            statusBar_.SetPanel(0, currentPort_);
        } else {
            currentPort_.clear();
        }
        ProcessMessages();
    }
}

// A reopen is pending when nothing is open and the thread remembers a lost port.
bool TPortMenu::ReopenPending() const {
    return !thread_.IsOpen() && !thread_.LostPortName().empty();
}

// Makes one attempt per call; a failed attempt changes nothing, so the next call tries again. The
// last item with the lost name is the one checked.
void TPortMenu::ReopenStep() {
    if (!ReopenPending()) return;
    const std::string name = thread_.LostPortName();
    thread_.SetPortName(name);
    thread_.Open();
    if (!thread_.IsOpen()) return;
    currentPort_ = name;
    std::optional<std::size_t> item;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == name) item = i;
    SetChecked(item);
    statusBar_.SetPanel(0, currentPort_);
    if (startupFinished_ && journal_) {
        journal_->AddEntry(TEntryKind::Message, PortOpenedText(name), colour::Blue);
        journal_->AddEntry(TEntryKind::Separator, {}, colour::Grey);
    }
}

} // namespace tvx
