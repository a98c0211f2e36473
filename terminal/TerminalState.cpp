/*
 * Keeps the terminal's shown state and tells an optional ITerminalView about changes. Display
 * frames update the rows, graphic cells and lamps, and each is compared first so the view hears
 * only of real differences. Memory-write frames fill the 8192-byte image. Key presses and releases
 * build two key bytes and two release bytes for request frames. ApplyKeyRelease must run after
 * each request frame, so a released key is sent once more before its bit clears. With no view set,
 * changes are only stored.
 */
#include "terminal/TerminalState.h"

#include "protocol/TextCodec.h"

#include <algorithm>

namespace tvx {
namespace {

// A display payload needs bytes 0-18: the status byte at 2 and sixteen character codes at 3-18.
constexpr std::size_t kDisplayLinePayload = 19;
// A memory-write payload needs bytes 0-20: the address at 3-4 and sixteen data bytes at 5-20.
constexpr std::size_t kMemoryBlockPayload = 21;

struct TStatusScreen {
    const char* rows[kTerminalRows];
};
// Indexed by ShowStatusScreen's kind 0-3. Each entry holds kTerminalRows row texts.
constexpr TStatusScreen kStatusScreens[] = {
    {{"", "     TAVRON", "   Tarvolinex", ""}},
    {{"   Tarvolinex", "----------------", "      Nincs", "  kommunikáció!"}},
    {{"   Tarvolinex", "----------------", "   Nincs port", "   megnyitva!"}},
    {{"   Tarvolinex", "----------------", "Frekvenciaváltó", "keresése..."}},
};

} // namespace

TTerminalState::TTerminalState() {
    // Graphic cells start as code 32, the same value CellCode returns for cells outside the grid.
    for (auto& row : cells_) row.fill(32);
}

std::string TTerminalState::DisplayChar(std::uint8_t code) {
    // The converter's display set differs from the 8-bit set in a few places.
    switch (code) {
    case 0: return "@";
    case 129: return "ü";
    case 130: return "é";
    case 141: return "Í";
    case 143: return "Á";
    case 144: return "É";
    case 147: return "ő";
    case 148: return "ö";
    case 150: return "ű";
    case 153: return "Ö";
    case 154: return "Ü";
    case 160: return "á";
    case 161: return "í";
    case 162: return "ó";
    case 163: return "ú";
    case 244: return "R";
    case 248: return "°";
    case 255: return "#";
    default: return Cp1250CharToUtf8(code);
    }
}

void TTerminalState::ShowDisplayLine(const TBytes& payload) {
    if (payload.size() < kDisplayLinePayload) return;
    const std::uint8_t status = payload[2];
    // The low two bits choose row 0-3. Bit 2 is the error lamp and bit 3 the run lamp.
    const int row = status & 0x03;
    std::string text;
    std::size_t firstChar = 3;
    // In graphic mode, rows 0-2 carry thirteen cell codes first and only three text characters;
    // row 3 stays all text. Example: row 1 takes its cells from payload 3-15 and its text from
    // 16-18.
    if (mode_ == TDisplayMode::Graphic && row != 3) {
        auto& cells = cells_[static_cast<std::size_t>(row)];
        for (int c = 0; c < kGraphicColumns; ++c) {
            const std::uint8_t code = payload[3 + static_cast<std::size_t>(c)];
            if (cells[static_cast<std::size_t>(c)] != code) {
                cells[static_cast<std::size_t>(c)] = code;
                if (view_) view_->CellChanged(row, c);
            }
        }
        firstChar = 3 + kGraphicColumns;
    }
    // The loop ends at byte 18, the last byte the size check guarantees.
    for (std::size_t i = firstChar; i < 3 + kTerminalColumns; ++i) text += DisplayChar(payload[i]);
    auto& shown = rows_[static_cast<std::size_t>(row)];
    if (shown != text) {
        shown = std::move(text);
        if (view_) view_->RowChanged(row);
    }
    const bool error = (status & 0x04) != 0;
    const bool run = (status & 0x08) != 0;
    if (error != errorLamp_ || run != runLamp_) {
        errorLamp_ = error;
        runLamp_ = run;
        if (view_) view_->LampsChanged();
    }
}

void TTerminalState::SetDisplayMode(TDisplayMode mode) {
    mode_ = mode;
    // Only rows 0-2 are cleared, the rows graphic mode splits into cells and text. The view hears
    // of all three even if nothing changed.
    for (int r = 0; r < kGraphicRows; ++r) rows_[static_cast<std::size_t>(r)].clear();
    if (view_) {
        view_->DisplayModeChanged();
        for (int r = 0; r < kGraphicRows; ++r) view_->RowChanged(r);
    }
}

void TTerminalState::StoreMemoryBlock(const TBytes& payload) {
    if (payload.size() < kMemoryBlockPayload) return;
    // Example: bytes 0x1F, 0xF8 give address 8184, so eight bytes are stored and eight dropped. An
    // address of 8192 or more stores nothing but still enables saving.
    const std::size_t address = HighFirstWord(payload[3], payload[4]);
    for (std::size_t i = 0; i < 16 && address + i < memory_.size(); ++i) memory_[address + i] = payload[5 + i];
    SetMemorySaveEnabled(true);
}

void TTerminalState::ClearMemory() {
    // The view is told that saving is off even when the image already held only zeros.
    memory_.fill(0);
    SetMemorySaveEnabled(false);
}

void TTerminalState::LoadMemory(const TTerminalMemory& image) {
    memory_ = image;
    // An image of zeros holds nothing worth saving.
    SetMemorySaveEnabled(std::any_of(memory_.begin(), memory_.end(), [](std::uint8_t b) { return b != 0; }));
}

void TTerminalState::SetMemorySaveEnabled(bool enabled) {
    memorySaveEnabled_ = enabled;
    if (view_) view_->MemorySaveEnabled(enabled);
}

std::uint8_t TTerminalState::MemoryByte(std::size_t address) const {
    // Addresses past the image read as 0.
    return address < memory_.size() ? memory_[address] : 0;
}

void TTerminalState::ShowStatusScreen(int kind, const std::string& portName) {
    // Kinds outside 0-3 change nothing at all, not even the display mode.
    if (kind < 0 || kind > 3) return;
    // Switching to text clears rows 0-2 first, so the comparison below reports every row whose new
    // text is not empty.
    SetDisplayMode(TDisplayMode::Text);
    const auto& screen = kStatusScreens[kind];
    for (int r = 0; r < kTerminalRows; ++r) {
        std::string text = screen.rows[r];
        // Only kind 3's last row takes the port name, appended after its fixed text.
        if (kind == 3 && r == 3) text += portName;
        if (rows_[static_cast<std::size_t>(r)] != text) {
            rows_[static_cast<std::size_t>(r)] = std::move(text);
            if (view_) view_->RowChanged(r);
        }
    }
    if (errorLamp_ || runLamp_) {
        errorLamp_ = runLamp_ = false;
        if (view_) view_->LampsChanged();
    }
}

void TTerminalState::PressKey(int key) {
    if (key < 0 || key >= kTerminalKeyCount) return;
    const auto& k = kTerminalKeys[static_cast<std::size_t>(key)];
    // Several keys share each byte, so bits are OR-ed in and masked out, never assigned.
    keyByte_[static_cast<std::size_t>(k.keyByte)] |= k.mask;
    // A key pressed again before the frame that carries its release stays held.
    releaseByte_[static_cast<std::size_t>(k.keyByte)] &= static_cast<std::uint8_t>(~k.mask);
    keyDown_[static_cast<std::size_t>(key)] = true;
    if (view_) view_->KeyChanged(key);
}

void TTerminalState::ReleaseKey(int key) {
    if (key < 0 || key >= kTerminalKeyCount) return;
    const auto& k = kTerminalKeys[static_cast<std::size_t>(key)];
    // The bit stays set in the key byte until ApplyKeyRelease. A press and release between two
    // frames therefore still reaches the converter once.
    releaseByte_[static_cast<std::size_t>(k.keyByte)] |= k.mask;
    keyDown_[static_cast<std::size_t>(key)] = false;
    if (view_) view_->KeyChanged(key);
}

bool TTerminalState::KeyDown(int key) const {
    return key >= 0 && key < kTerminalKeyCount && keyDown_[static_cast<std::size_t>(key)];
}

void TTerminalState::ApplyKeyRelease() {
    for (std::size_t i = 0; i < 2; ++i) {
        // Example: key byte 0x14 with release byte 0x04 becomes 0x10, and the release byte returns
        // to zero.
        keyByte_[i] = static_cast<std::uint8_t>(keyByte_[i] & ~releaseByte_[i]);
        releaseByte_[i] = 0;
    }
}

std::uint8_t TTerminalState::CellCode(int row, int column) const {
    // Outside the 3 by 13 grid the answer is 32, the code the cells start with.
    if (row < 0 || row >= kGraphicRows || column < 0 || column >= kGraphicColumns) return 32;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

} // namespace tvx
