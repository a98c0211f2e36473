#pragma once
// The port menu's core: the port items, the chosen port, and the automatic
// search that tries one port after another until one opens. The desktop program
// builds its Qt menu from Items() and follows the change notifications; the
// poll timer drives ScanStep.
#include "base/Reports.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tvx {

class TPortThread;

struct TPortItem {
    std::string name; // empty for a separator
    bool other = false; // a device path the user opened by hand ("Egyéb port...")
    bool IsSeparator() const { return name.empty(); }
};

enum class TPortMenuChange {
    Items,  // the list was rebuilt
    Check,  // the checked item changed
    Search, // the search flag changed
};

class TPortMenu final {
public:
    // The port list (with separators as "-"), the system's or a test's.
    using TListPorts = std::function<std::vector<std::string>()>;

    // `journal` may be null while the entries window does not exist; nothing is
    // written to it before MarkStartupFinished. `processMessages` lets the user
    // interface catch up between opens (may be empty).
    TPortMenu(TPortThread& thread, IStatusBar& statusBar, IJournal* journal, TListPorts listPorts,
              std::function<void()> processMessages = {});

    void SetJournal(IJournal* journal) { journal_ = journal; }
    void MarkStartupFinished() { startupFinished_ = true; }
    void SetChangeHandler(std::function<void(TPortMenuChange)> handler) { onChange_ = std::move(handler); }

    // "Elérhető portok keresése": lists the ports again, restarts the search at the
    // top and opens the current port again when it is open.
    void Rebuild();
    // A port item was clicked: closes the open port and opens this one.
    void ChoosePort(std::size_t item);
    // Chooses the item with this name (the remembered port at start); false when
    // the menu has no such port.
    bool ChoosePortByName(const std::string& name);
    // The same, and a name the menu does not list (a device path) is opened as it
    // is, with no item checked.
    void ChooseDevice(const std::string& name);
    // "Egyéb port...": the device paths the user opened by hand, the latest first.
    // They are listed after the system's ports and never tried by the search,
    // which writes to every port it tries.
    static constexpr std::size_t kMaxOtherPorts = 8;
    // The remembered paths (from the settings, before the first Rebuild).
    void SetOtherPorts(std::vector<std::string> paths);
    const std::vector<std::string>& OtherPorts() const { return otherPorts_; }
    // Opens `path` (blanks around it ignored); once it opened it is remembered and
    // listed, checked. False when it did not open: the open has said why.
    bool OpenOtherPort(const std::string& path);
    // "Frekvenciaváltó keresése".
    void ToggleSearch();
    void SetSearchEnabled(bool enabled);

    bool SearchEnabled() const { return search_; }
    // Closes the open port and tries the ports after the last one tried, each at
    // most once, until one opens.
    void ScanStep();
    // A port whose device went away is opened again by the poll timer: by the
    // search when it runs, else by this step, which tries that port alone and quietly.
    bool ReopenPending() const;
    void ReopenStep();
    std::string CurrentPortName() const { return currentPort_; }
    void SetCurrentPortName(std::string name) { currentPort_ = std::move(name); }

    const std::vector<TPortItem>& Items() const { return items_; }
    std::optional<std::size_t> CheckedIndex() const { return checked_; }
    std::size_t PortCount() const { return items_.size(); }
    std::size_t ScanIndex() const { return scanIndex_; }
    std::size_t ScanTries() const { return scanTries_; }

private:
    // The system's ports, then the user's paths it does not list.
    void FillItems();
    void OpenNamed(const std::string& name, std::optional<std::size_t> item);
    void SetChecked(std::optional<std::size_t> index);
    void ProcessMessages();
    void Notify(TPortMenuChange change);

    TPortThread& thread_;
    IStatusBar& statusBar_;
    IJournal* journal_;
    TListPorts listPorts_;
    std::function<void()> processMessages_;
    std::function<void(TPortMenuChange)> onChange_;

    std::vector<TPortItem> items_;
    std::vector<std::string> otherPorts_;
    std::optional<std::size_t> checked_;
    std::string currentPort_;
    std::size_t scanIndex_ = 0;
    std::size_t scanTries_ = 0;
    bool search_ = false;
    bool startupFinished_ = false;
};

} // namespace tvx
