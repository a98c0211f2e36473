#pragma once
// The on-screen copy of the converter's hand-held terminal, without a display:
// four rows of sixteen characters, two lamps, the graphic cells, the eleven keys
// and their key and release bytes, and the 8192-byte terminal memory image.
// Windows draw from it and are told what changed through ITerminalView.
#include "protocol/Bytes.h"

#include <array>
#include <cstdint>
#include <string>

namespace tvx {

enum class TDisplayMode : std::uint8_t { Text = 0, Graphic = 1 };

struct TTerminalKey {
    int keyByte;        // 0 or 1
    std::uint8_t mask;  // bit in that key byte
};

inline constexpr int kTerminalKeyCount = 11;
// Keys 0-10: Up, Left, D, Right, Down, Escape, Enter, K, I, A, S.
inline constexpr std::array<TTerminalKey, kTerminalKeyCount> kTerminalKeys = {{
    {1, 0x04}, {0, 0x10}, {1, 0x20}, {1, 0x02}, {1, 0x01}, {0, 0x04},
    {0, 0x08}, {1, 0x08}, {1, 0x10}, {0, 0x01}, {0, 0x02},
}};

inline constexpr int kTerminalRows = 4;
inline constexpr int kTerminalColumns = 16;
inline constexpr int kGraphicRows = 3;
inline constexpr int kGraphicColumns = 13;
inline constexpr std::size_t kTerminalMemorySize = 8192;
using TTerminalMemory = std::array<std::uint8_t, kTerminalMemorySize>;

class ITerminalView {
public:
    virtual ~ITerminalView() = default;
    virtual void RowChanged(int /*row*/) {}
    virtual void CellChanged(int /*row*/, int /*column*/) {}
    virtual void LampsChanged() {}
    virtual void DisplayModeChanged() {}
    virtual void KeyChanged(int /*key*/) {}
    // The terminal memory now holds something worth saving (or was cleared).
    virtual void MemorySaveEnabled(bool /*enabled*/) {}
};

class TTerminalState {
public:
    TTerminalState();

    void SetView(ITerminalView* view) { view_ = view; }

    // A display frame's payload ('M', status byte at 2, characters at 3-18).
    // Payloads shorter than 19 bytes change nothing.
    void ShowDisplayLine(const TBytes& payload);
    void SetDisplayMode(TDisplayMode mode);
    TDisplayMode DisplayMode() const { return mode_; }
    // A memory-write frame: address at payload 3-4 (high first), 16 bytes at 5-20.
    // Bytes that would fall past the end of the image are dropped.
    void StoreMemoryBlock(const TBytes& payload);
    void ClearMemory();
    // A whole image read from a file; saving is enabled when a byte is non-zero.
    void LoadMemory(const TTerminalMemory& image);
    std::uint8_t MemoryByte(std::size_t address) const;
    TTerminalMemory& Memory() { return memory_; }
    const TTerminalMemory& Memory() const { return memory_; }
    // Whether the main menu's memory save command is enabled.
    bool MemorySaveEnabled() const { return memorySaveEnabled_; }

    // The program's own status screens (kind 0-3); `portName` completes kind 3.
    // Switches to text mode and puts the lamps out. (Restarting the display-mode
    // detection is the dispatcher's part.)
    void ShowStatusScreen(int kind, const std::string& portName = {});

    // Keys: pressing sets the key's bit in its key byte; releasing sets it in the
    // release byte, so the key is still sent in the next frame.
    void PressKey(int key);
    void ReleaseKey(int key);
    bool KeyDown(int key) const;
    std::uint8_t KeyByte0() const { return keyByte_[0]; }
    std::uint8_t KeyByte1() const { return keyByte_[1]; }
    std::uint8_t ReleaseByte0() const { return releaseByte_[0]; }
    std::uint8_t ReleaseByte1() const { return releaseByte_[1]; }
    // After each request frame is sent: released keys leave the key bytes.
    void ApplyKeyRelease();

    // What is shown: UTF-8 rows, lamps, graphic cell codes.
    const std::string& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    bool ErrorLamp() const { return errorLamp_; }
    bool RunLamp() const { return runLamp_; }
    std::uint8_t CellCode(int row, int column) const;

    // The character the converter's display code stands for, in UTF-8.
    static std::string DisplayChar(std::uint8_t code);

private:
    void SetMemorySaveEnabled(bool enabled);

    ITerminalView* view_ = nullptr;
    std::array<std::string, kTerminalRows> rows_;
    std::array<std::array<std::uint8_t, kGraphicColumns>, kGraphicRows> cells_{};
    TDisplayMode mode_ = TDisplayMode::Text;
    bool errorLamp_ = false;
    bool runLamp_ = false;
    std::array<std::uint8_t, 2> keyByte_{};
    std::array<std::uint8_t, 2> releaseByte_{};
    std::array<bool, kTerminalKeyCount> keyDown_{};
    TTerminalMemory memory_{};
    bool memorySaveEnabled_ = false;
};

} // namespace tvx
