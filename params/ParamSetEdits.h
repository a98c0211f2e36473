#pragma once
// Edits of a parameter set that no converter is behind (a parameter file's own
// model): values changed by the modify dialog's rules and defaults set through the
// grid, each change one step that can be undone and redone back to the opened
// state, the lines whose value differs from the opened state (their own mark), and
// whether the present state is the one on disk. Nothing here reaches a converter.
#include "model/FrequencyConverter.h"
#include "params/EntryConversion.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx {

// A menu number given as text and the line it names, or why it names no parameter
// that can be changed and transferred. The companion's `set` and `edit` use it.
struct TParameterLookup {
    std::optional<std::size_t> Line;
    std::string Refusal; // a whole sentence, e.g. "Nincs 9-9-9 menüszámú paraméter."
};
TParameterLookup FindParameterLine(const TFrequencyConverter& model, std::string_view menuNumber);

// A file's line, by its edits: unchanged, edited since the file was opened, or
// to be reviewed before a download.
enum class TFileLineMark { None, Edited, Review };

class TParamSetEdits {
public:
    // The model as it is now is the opened state, and it is on disk when `onDisk`.
    explicit TParamSetEdits(TFrequencyConverter& model, bool onDisk = true);

    TFrequencyConverter& Model() { return model_; }
    const TFrequencyConverter& Model() const { return model_; }

    // Runs `change` over the model as one step. A change that leaves every value
    // as it was is no step (false). `change` must alter values only, never tables.
    bool Change(const std::function<void()>& change);

    // `text` for menu line m by the modify dialog's conversion and checks (the
    // companion's `edit`); a refusal changes nothing. `refused` (optional) gets the
    // parameter the refusal's message names.
    TEntryMessage SetValue(std::size_t m, std::string_view text, TParamEntry* refused = nullptr);

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ + 1 < states_.size(); }
    bool Undo();
    bool Redo();

    // Edits not yet on disk.
    bool Unsaved() const { return !saved_ || *saved_ != position_; }
    // The present state was written to disk.
    void Saved() { saved_ = position_; }
    // Every value as when the set was opened (after edits undone too).
    bool AtOpenedState() const { return Capture() == states_.front(); }
    // Line m's value differs from the opened state's.
    bool Edited(std::size_t m) const;
    // Line m of a prepared set refers to a menu line (format 6) and still holds its
    // default word, unedited: what that word names is not settled for defaults, so
    // it is worth a look before the set is downloaded.
    bool ToReview(std::size_t m) const;
    // The mark line m carries: an edit, else a review, else none.
    TFileLineMark Mark(std::size_t m) const {
        return Edited(m) ? TFileLineMark::Edited : ToReview(m) ? TFileLineMark::Review : TFileLineMark::None;
    }

private:
    // What an edit can change: the parameters' values, the text variables' values
    // and the lines' marks of a changed value.
    struct TState {
        std::vector<std::uint16_t> Values;
        std::vector<std::uint16_t> Texts;
        std::vector<std::uint8_t> Flags;
        bool operator==(const TState&) const = default;
    };
    TState Capture() const;
    void Restore(const TState& state);

    TFrequencyConverter& model_;
    std::vector<TState> states_; // [0] the opened state; position_ the present one
    std::size_t position_ = 0;
    std::optional<std::size_t> saved_;
    bool prepared_ = false; // the identity never changes by an edit
};

} // namespace tvx
