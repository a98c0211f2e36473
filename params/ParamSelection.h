#pragma once
// The choices of the parameter selection dialog, apart from its window: which
// group of parameters an operation covers and whether only the changed ones.
// The dialog only chooses; the caller decides what counts as changed.
#include "base/MessageDialog.h"
#include "line/SelectionCode.h"

#include <optional>
#include <string>

namespace tvx {

// The numbers the dialog closes with: the selection codes (TSelectionCode), or
// Cancelled.
namespace sel {
inline constexpr int SelectedChanged = CodeNumber(TSelectionCode::SelectedChanged);
inline constexpr int SelectedAll = CodeNumber(TSelectionCode::SelectedAll);
inline constexpr int MacroChanged = CodeNumber(TSelectionCode::MacroChanged);
inline constexpr int MacroAll = CodeNumber(TSelectionCode::MacroAll);
inline constexpr int FullChanged = CodeNumber(TSelectionCode::FullChanged);
inline constexpr int FullAll = CodeNumber(TSelectionCode::FullAll);
inline constexpr int Cancelled = 2;
} // namespace sel

// True for the codes of an operation (11-16).
bool IsSelectionCode(int code);
// True for the codes that cover all parameters of their group (12, 14, 16).
bool IsSelectAllCode(int code);
// What a caller writes back into its settings field: for codes 11-16 the field
// becomes whether all parameters were chosen and true is returned; any other code
// leaves it alone and returns false.
bool StoreSelectAll(int code, bool& selectAll);

enum class TSelectGroup { Selected, Macro, Full };

class TParamSelection {
public:
    static constexpr int kClientWidth = 300;
    static constexpr int kHeightWithNarrowing = 205;
    static constexpr int kHeightWithout = 135;
    static constexpr int kButtonTopWithNarrowing = 170;
    static constexpr int kButtonTopWithout = 100;

    static constexpr const char* kConfirmCaption = "Megerősítés";
    static constexpr const char* kConfirmTitle = "Az összes paraméteren végrehajtja a módosítást?";
    static constexpr std::uint16_t kConfirmButtons = btn::Yes | btn::No;

    // The wording for the caller's operation; re-evaluates the narrowing radios.
    void Configure(const std::string& caption, const std::string& verb, bool single);
    // With or without the narrowing group; checks "all" when presetAll is set.
    void Layout(bool withNarrowing, bool presetAll);

    // A click in the group box (Radio_GroupClick).
    void SelectGroup(TSelectGroup group);
    void SelectAll(bool all) { allChecked_ = all; }

    // Bt_StartClick: the code that closes the dialog, or nothing when it stays open.
    std::optional<int> Start(IMessageDialog& messages) const;

    const std::string& Caption() const { return caption_; }
    const std::string& SelectedText() const { return selectedText_; }
    const std::string& ModifiedText() const { return modifiedText_; }
    const std::string& AllText() const { return allText_; }
    bool Single() const { return single_; }
    TSelectGroup Group() const { return group_; }
    bool AllChecked() const { return allChecked_; }
    bool NarrowingShown() const { return narrowingShown_; }
    bool NarrowingEnabled() const { return narrowingEnabled_; }
    int ClientHeight() const { return narrowingShown_ ? kHeightWithNarrowing : kHeightWithout; }
    int ButtonTop() const { return narrowingShown_ ? kButtonTopWithNarrowing : kButtonTopWithout; }

private:
    void UpdateNarrowing();
    // The code of a closing choice for the given group (changed only, all).
    int CodeFor(int changedOnly, int all) const;

    std::string caption_;
    std::string selectedText_ = "Kijelölt menüpont alá tartozó paraméterek";
    std::string modifiedText_ = "Csak a megváltoztatott paraméterek ";
    std::string allText_ = "Minden paraméter ";
    bool single_ = false;
    TSelectGroup group_ = TSelectGroup::Selected;
    bool allChecked_ = false;
    bool narrowingShown_ = true;
    bool narrowingEnabled_ = true;
};

} // namespace tvx
