// The terminal without a display: key bytes as the sender reads and trims them,
// display lines, graphic cells, the character conversion, memory blocks and the
// program's own status screens.
#include "terminal/TerminalState.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tvx {
namespace {

// Records what the state tells its view.
struct TRecordingView : ITerminalView {
    // Each callback is logged: rows and cells in the order reported, lamp and mode changes as
    // counts, keys and save settings as lists.
    std::vector<int> rows;
    std::vector<std::pair<int, int>> cells;
    int lamps = 0;
    int modes = 0;
    std::vector<int> keys;
    std::vector<bool> memorySave;
    void RowChanged(int row) override { rows.push_back(row); }
    void CellChanged(int row, int column) override { cells.emplace_back(row, column); }
    void LampsChanged() override { ++lamps; }
    void DisplayModeChanged() override { ++modes; }
    void KeyChanged(int key) override { keys.push_back(key); }
    void MemorySaveEnabled(bool enabled) override { memorySave.push_back(enabled); }
};

// A display line payload: 'M', a byte we do not read, the status byte, 16 characters.
TBytes DisplayLine(std::uint8_t status, const std::string& text) {
    // The first three bytes are the header, so character i sits at payload[3 + i]. Shorter text is
    // padded with spaces, longer text is cut at 16.
    TBytes payload{'M', 0, status};
    for (std::size_t i = 0; i < 16; ++i)
        payload.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
    return payload;
}

// What the sender puts on the line for one frame, then the trim after it.
std::pair<std::uint8_t, std::uint8_t> SendFrame(TTerminalState& state) {
    // Both key bytes are read before ApplyKeyRelease. After it, a key released before this frame
    // is no longer sent.
    const std::pair<std::uint8_t, std::uint8_t> sent{state.KeyByte0(), state.KeyByte1()};
    state.ApplyKeyRelease();
    return sent;
}

bool KeySent(std::pair<std::uint8_t, std::uint8_t> frame, int key) {
    // The key's table entry picks the frame byte (keyByte 0 is the first, any other the second).
    // The key counts as sent when any bit of its mask is set there.
    const auto& k = kTerminalKeys[static_cast<std::size_t>(key)];
    return ((k.keyByte == 0 ? frame.first : frame.second) & k.mask) != 0;
}

TEST(TerminalKeys, EachKeyHasItsOwnBit) {
    // Every key sets exactly its table bit and nothing else.
    struct TCase {
        int key;
        std::uint8_t byte0, byte1;
    };
    // Key 0 is bit 0x04 of byte 1 and key 9 bit 0x01 of byte 0. The release bytes stay zero until
    // the release, then carry the same bit.
    const TCase cases[] = {
        {0, 0x00, 0x04}, {1, 0x10, 0x00}, {2, 0x00, 0x20}, {3, 0x00, 0x02}, {4, 0x00, 0x01},  {5, 0x04, 0x00},
        {6, 0x08, 0x00}, {7, 0x00, 0x08}, {8, 0x00, 0x10}, {9, 0x01, 0x00}, {10, 0x02, 0x00},
    };
    for (const auto& c : cases) {
        TTerminalState state;
        state.PressKey(c.key);
        EXPECT_EQ(state.KeyByte0(), c.byte0) << "key " << c.key;
        EXPECT_EQ(state.KeyByte1(), c.byte1) << "key " << c.key;
        EXPECT_EQ(state.ReleaseByte0(), 0) << "key " << c.key;
        EXPECT_EQ(state.ReleaseByte1(), 0) << "key " << c.key;
        state.ReleaseKey(c.key);
        EXPECT_EQ(state.ReleaseByte0(), c.byte0) << "key " << c.key;
        EXPECT_EQ(state.ReleaseByte1(), c.byte1) << "key " << c.key;
    }
}

TEST(TerminalKeys, PressAndReleaseBetweenFramesIsSentInExactlyOneFrame) {
    // Press and release both come before the first frame. That frame still carries the key, the
    // next one does not, and the release bytes are zero by then.
    for (int key = 0; key < kTerminalKeyCount; ++key) {
        TTerminalState state;
        state.PressKey(key);
        state.ReleaseKey(key);
        EXPECT_FALSE(state.KeyDown(key));
        EXPECT_TRUE(KeySent(SendFrame(state), key)) << "key " << key;
        EXPECT_FALSE(KeySent(SendFrame(state), key)) << "key " << key;
        EXPECT_EQ(state.ReleaseByte0(), 0);
        EXPECT_EQ(state.ReleaseByte1(), 0);
    }
}

// Held for five frames, the key is sent in each. After the release it goes out once more, then
// both key bytes are zero.
TEST(TerminalKeys, HeldKeyIsSentUntilTheFrameAfterItsRelease) {
    TTerminalState state;
    state.PressKey(3);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(KeySent(SendFrame(state), 3)) << "frame " << frame;
    EXPECT_TRUE(state.KeyDown(3));
    state.ReleaseKey(3);
    EXPECT_TRUE(KeySent(SendFrame(state), 3));
    EXPECT_FALSE(KeySent(SendFrame(state), 3));
    EXPECT_EQ(state.KeyByte0(), 0);
    EXPECT_EQ(state.KeyByte1(), 0);
}

// A new press after the release but before any frame cancels the pending release. The key stays
// held until a later release and frame.
TEST(TerminalKeys, PressedAgainBeforeTheReleaseFrameStaysHeld) {
    TTerminalState state;
    state.PressKey(6);
    state.ReleaseKey(6);
    state.PressKey(6);
    EXPECT_TRUE(KeySent(SendFrame(state), 6));
    EXPECT_TRUE(KeySent(SendFrame(state), 6));
    EXPECT_TRUE(state.KeyDown(6));
    state.ReleaseKey(6);
    EXPECT_TRUE(KeySent(SendFrame(state), 6));
    EXPECT_FALSE(KeySent(SendFrame(state), 6));
}

TEST(TerminalKeys, ReleasingOneKeyKeepsAnotherInTheSameByteHeld) {
    // Keys 9 and 10 share key byte 0.
    TTerminalState state;
    state.PressKey(9);
    state.PressKey(10);
    state.ReleaseKey(9);
    // The first frame has 0x01 | 0x02 = 0x03, because key 9's release is still pending. After the
    // trim, only key 10's 0x02 remains.
    EXPECT_EQ(SendFrame(state).first, 0x03);
    EXPECT_EQ(SendFrame(state).first, 0x02);
    EXPECT_TRUE(state.KeyDown(10));
    EXPECT_FALSE(state.KeyDown(9));
}

TEST(TerminalKeys, KeysOutsideTheTableChangeNothing) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    // -1 and 11 lie just outside the keys 0 to 10, and 100 far outside; none of them may reach the
    // view.
    for (int key : {-1, 11, 100}) {
        state.PressKey(key);
        state.ReleaseKey(key);
        EXPECT_FALSE(state.KeyDown(key));
    }
    EXPECT_EQ(state.KeyByte0(), 0);
    EXPECT_EQ(state.KeyByte1(), 0);
    EXPECT_EQ(state.ReleaseByte0(), 0);
    EXPECT_EQ(state.ReleaseByte1(), 0);
    EXPECT_TRUE(view.keys.empty());
}

TEST(TerminalKeys, ViewHearsPressAndRelease) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    state.PressKey(4);
    state.ReleaseKey(4);
    EXPECT_EQ(view.keys, (std::vector<int>{4, 4}));
}

TEST(TerminalDisplay, StatusByteSelectsRowAndLamps) {
    struct TCase {
        std::uint8_t status;
        int row;
        bool error, run;
    };
    // The low two bits pick the row, 0x04 lights the error lamp and 0x08 the run lamp, and the
    // high nibble is ignored. So 0xF3 gives row 3 with both lamps out, and 0xFC row 0 with both
    // lit.
    const TCase cases[] = {
        {0x0D, 1, true, true},  {0x00, 0, false, false}, {0x06, 2, true, false},
        {0x0B, 3, false, true}, {0xF3, 3, false, false}, {0xFC, 0, true, true},
    };
    for (const auto& c : cases) {
        TTerminalState state;
        state.ShowDisplayLine(DisplayLine(c.status, "Kimeneti frekv."));
        // Only the selected row holds the 16 characters, its padding space included; every other
        // row stays empty.
        for (int r = 0; r < kTerminalRows; ++r)
            EXPECT_EQ(state.Row(r), r == c.row ? "Kimeneti frekv. " : "")
                << "status " << int(c.status) << " row " << r;
        EXPECT_EQ(state.ErrorLamp(), c.error) << "status " << int(c.status);
        EXPECT_EQ(state.RunLamp(), c.run) << "status " << int(c.status);
    }
}

TEST(TerminalDisplay, ClearedBitPutsTheLampOut) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    // 0x0D and 0x09 both select row 1; 0x09 lacks 0x04, so only the error lamp goes out.
    state.ShowDisplayLine(DisplayLine(0x0D, "a"));
    state.ShowDisplayLine(DisplayLine(0x09, "a"));
    EXPECT_FALSE(state.ErrorLamp());
    EXPECT_TRUE(state.RunLamp());
    state.ShowDisplayLine(DisplayLine(0x09, "a"));
    EXPECT_EQ(view.lamps, 2); // the repeated frame changed nothing
    // Row 1 is reported once: the second and third lines carry the same text, so they change no
    // row.
    EXPECT_EQ(view.rows, (std::vector<int>{1}));
}

TEST(TerminalDisplay, ShortFramesChangeNothing) {
    // 19 bytes carry a full line; anything shorter is not read at all.
    for (std::size_t size : {0u, 3u, 15u, 16u, 18u}) {
        TTerminalState state;
        state.ShowStatusScreen(2);
        // Status 0x0C lights both lamps on row 0, giving values that a shorter frame, if it were
        // read, would visibly change.
        state.ShowDisplayLine(DisplayLine(0x0C, "XXXXXXXXXXXXXXXX"));
        TRecordingView view;
        state.SetView(&view);
        // Status 0x00 would put both lamps out and rewrite row 0 if the cut frame were read.
        TBytes payload = DisplayLine(0x00, "YYYYYYYYYYYYYYYY");
        payload.resize(size);
        state.ShowDisplayLine(payload);
        EXPECT_EQ(state.Row(0), "XXXXXXXXXXXXXXXX") << size;
        EXPECT_TRUE(state.ErrorLamp()) << size;
        EXPECT_TRUE(state.RunLamp()) << size;
        EXPECT_TRUE(view.rows.empty()) << size;
        EXPECT_EQ(view.lamps, 0) << size;
    }
}

TEST(TerminalDisplay, ConvertsTheDisplayCodes) {
    struct TCase {
        std::uint8_t code;
        const char* shown;
    };
    const TCase cases[] = {
        {0, "@"},
        {129, "ü"},
        {130, "é"},
        {141, "Í"},
        {143, "Á"},
        {144, "É"},
        {147, "ő"},
        {148, "ö"},
        {150, "ű"},
        {153, "Ö"},
        {154, "Ü"},
        {160, "á"},
        {161, "í"},
        {162, "ó"},
        {163, "ú"},
        {244, "R"},
        {248, "°"},
        {255, "#"},
        // Codes outside the table are the 8-bit Central European set.
        {'A', "A"},
        {' ', " "},
        {0xF5, "ő"},
        {0xE9, "é"},
        {0xB0, "°"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTerminalState::DisplayChar(c.code), c.shown) << int(c.code);

    // The same conversion applies to a whole text row.
    TTerminalState state;
    TBytes payload = DisplayLine(0x00, "");
    // 248 becomes '°', 0 becomes '@' and 147 'ő' through the table. 0xED is outside the table and
    // comes through the 8-bit set as 'í'.
    const std::uint8_t codes[16] = {'5', '0', 248, 'C', ' ', 0,    ' ', 'T',
                                    'e', 'l', 'j', 'e', 's', 0xED, 't', 147};
    for (std::size_t i = 0; i < 16; ++i)
        payload[3 + i] = codes[i];
    state.ShowDisplayLine(payload);
    EXPECT_EQ(state.Row(0), "50°C @ Teljesítő");
}

TEST(TerminalDisplay, GraphicRowsTakeThirteenCellsAndThreeCharacters) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    state.SetDisplayMode(TDisplayMode::Graphic);
    EXPECT_EQ(view.modes, 1);
    // Status 0x02 targets row 2. In graphic mode, payload bytes 3 to 15 are the 13 cells and bytes
    // 16 to 18 the row's three characters.
    TBytes payload = DisplayLine(0x02, "");
    for (std::size_t c = 0; c < 13; ++c)
        payload[3 + c] = static_cast<std::uint8_t>(c < 8 ? c : 32);
    payload[16] = '4';
    payload[17] = '2';
    payload[18] = 248;
    view.cells.clear();
    view.rows.clear();
    state.ShowDisplayLine(payload);
    for (int c = 0; c < kGraphicColumns; ++c)
        EXPECT_EQ(state.CellCode(2, c), c < 8 ? c : 32) << c;
    // The row text is just the three trailing characters, with 248 converted to '°'.
    EXPECT_EQ(state.Row(2), "42°");
    // Cells 8-12 already held blanks: only the eight that changed were reported.
    ASSERT_EQ(view.cells.size(), 8u);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(view.cells[static_cast<std::size_t>(c)], std::make_pair(2, c));
    EXPECT_EQ(view.rows, (std::vector<int>{2}));
    // Other rows' cells stay blank.
    for (int c = 0; c < kGraphicColumns; ++c) {
        EXPECT_EQ(state.CellCode(0, c), 32);
        EXPECT_EQ(state.CellCode(1, c), 32);
    }

    // The same frame again changes no cell.
    view.cells.clear();
    state.ShowDisplayLine(payload);
    EXPECT_TRUE(view.cells.empty());
}

TEST(TerminalDisplay, RowThreeIsTextInGraphicMode) {
    TTerminalState state;
    state.SetDisplayMode(TDisplayMode::Graphic);
    // Row 3 stays a 16-character text row in graphic mode, and writing it touches no cell.
    state.ShowDisplayLine(DisplayLine(0x03, "Fordulatszam  50"));
    EXPECT_EQ(state.Row(3), "Fordulatszam  50");
    for (int c = 0; c < kGraphicColumns; ++c)
        EXPECT_EQ(state.CellCode(0, c), 32);
}

TEST(TerminalDisplay, TextModeLeavesTheCellsAlone) {
    TTerminalState state;
    // In text mode the byte 2 is a character, not a cell code: the row keeps it and every cell
    // stays blank.
    state.ShowDisplayLine(DisplayLine(0x00, std::string(16, '\x02')));
    for (int c = 0; c < kGraphicColumns; ++c)
        EXPECT_EQ(state.CellCode(0, c), 32);
    EXPECT_EQ(state.Row(0), std::string(16, '\x02'));
}

TEST(TerminalDisplay, ModeSwitchEmptiesRowsZeroToTwo) {
    for (TDisplayMode mode : {TDisplayMode::Graphic, TDisplayMode::Text}) {
        TTerminalState state;
        // Status bytes 0 to 3 fill rows 0 to 3 with the padded text before the switch.
        for (std::uint8_t r = 0; r < 4; ++r)
            state.ShowDisplayLine(DisplayLine(r, "row"));
        TRecordingView view;
        state.SetView(&view);
        // The switch to either mode empties rows 0 to 2 and reports each; row 3 keeps its text.
        state.SetDisplayMode(mode);
        EXPECT_EQ(state.DisplayMode(), mode);
        EXPECT_EQ(state.Row(0), "");
        EXPECT_EQ(state.Row(1), "");
        EXPECT_EQ(state.Row(2), "");
        EXPECT_EQ(state.Row(3), "row             ");
        EXPECT_EQ(view.modes, 1);
        EXPECT_EQ(view.rows, (std::vector<int>{0, 1, 2}));
    }
}

TEST(TerminalDisplay, CellCodeOutsideTheGridIsBlank) {
    TTerminalState state;
    // Row 3 and column 13 lie just past the 3-by-13 grid, and -1 before it.
    EXPECT_EQ(state.CellCode(3, 0), 32);
    EXPECT_EQ(state.CellCode(0, 13), 32);
    EXPECT_EQ(state.CellCode(-1, 0), 32);
}

TBytes MemoryFrame(std::uint16_t address, std::uint8_t first) {
    // 'M', an unread byte, 0x10, the address high byte then low byte, then 16 data bytes counting
    // up from first; 21 bytes in all.
    TBytes payload{'M', 0, 0x10, static_cast<std::uint8_t>(address >> 8),
                   static_cast<std::uint8_t>(address & 0xFF)};
    for (std::uint8_t i = 0; i < 16; ++i)
        payload.push_back(static_cast<std::uint8_t>(first + i));
    return payload;
}

TEST(TerminalMemory, BlockLandsAtItsAddress) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    state.StoreMemoryBlock(MemoryFrame(0x0123, 0x40));
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(state.MemoryByte(0x0123 + i), 0x40 + i);
    // The bytes on either side stay zero, and the first store enables saving once.
    EXPECT_EQ(state.MemoryByte(0x0122), 0);
    EXPECT_EQ(state.MemoryByte(0x0133), 0);
    EXPECT_EQ(view.memorySave, (std::vector<bool>{true}));
}

TEST(TerminalMemory, BytesPastTheEndAreDropped) {
    struct TCase {
        std::uint16_t address;
        std::size_t kept;
    };
    // Memory holds 8192 bytes, so a block at 8180 keeps 8192 - 8180 = 12 bytes. At 8192 and beyond
    // nothing lands.
    const TCase cases[] = {{8176, 16}, {8180, 12}, {8191, 1}, {8192, 0}, {0xFFFF, 0}};
    for (const auto& c : cases) {
        TTerminalState state;
        state.StoreMemoryBlock(MemoryFrame(c.address, 1));
        // The data starts at 1, so every stored byte is non-zero and the count of non-zero bytes
        // equals the bytes kept.
        std::size_t nonZero = 0;
        for (std::uint8_t b : state.Memory())
            nonZero += b != 0;
        EXPECT_EQ(nonZero, c.kept) << c.address;
        for (std::size_t i = 0; i < c.kept; ++i)
            EXPECT_EQ(state.MemoryByte(c.address + i), 1 + i) << c.address;
    }
    TTerminalState state;
    // Reading at the size itself gives 0 rather than failing.
    EXPECT_EQ(state.MemoryByte(kTerminalMemorySize), 0);
}

TEST(TerminalMemory, ShortFrameStoresNothing) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    TBytes payload = MemoryFrame(0, 0x55);
    // 20 bytes, one short of a full frame: nothing is stored and the save command is not touched.
    payload.pop_back();
    state.StoreMemoryBlock(payload);
    for (std::uint8_t b : state.Memory())
        ASSERT_EQ(b, 0);
    EXPECT_TRUE(view.memorySave.empty());
}

TEST(TerminalMemory, ClearEmptiesTheImageAndDisablesSaving) {
    TTerminalState state;
    TRecordingView view;
    state.SetView(&view);
    state.StoreMemoryBlock(MemoryFrame(100, 7));
    state.ClearMemory();
    for (std::uint8_t b : state.Memory())
        ASSERT_EQ(b, 0);
    // The store enables saving and the clear disables it, each reported once.
    EXPECT_EQ(view.memorySave, (std::vector<bool>{true, false}));
}

TEST(TerminalStatusScreens, FourScreens) {
    struct TCase {
        int kind;
        const char* rows[4];
    };
    const TCase cases[] = {
        {0, {"", "     TAVRON", "   Tarvolinex", ""}},
        {1, {"   Tarvolinex", "----------------", "      Nincs", "  kommunikáció!"}},
        {2, {"   Tarvolinex", "----------------", "   Nincs port", "   megnyitva!"}},
        {3, {"   Tarvolinex", "----------------", "Frekvenciaváltó", "keresése...COM7"}},
    };
    for (const auto& c : cases) {
        TTerminalState state;
        // Graphic mode, with row 3 written and both lamps lit by 0x0F, sets up state that every
        // status screen must reset.
        state.SetDisplayMode(TDisplayMode::Graphic);
        state.ShowDisplayLine(DisplayLine(0x0F, "running"));
        TRecordingView view;
        state.SetView(&view);
        // The port name goes to every kind, but only kind 3 shows it, at the end of its last row.
        state.ShowStatusScreen(c.kind, "COM7");
        EXPECT_EQ(state.DisplayMode(), TDisplayMode::Text) << c.kind;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(state.Row(r), c.rows[r]) << "kind " << c.kind << " row " << r;
        EXPECT_FALSE(state.ErrorLamp()) << c.kind;
        EXPECT_FALSE(state.RunLamp()) << c.kind;
        // Each screen makes one mode change to text and one lamp change.
        EXPECT_EQ(view.modes, 1) << c.kind;
        EXPECT_EQ(view.lamps, 1) << c.kind;
    }
}

TEST(TerminalStatusScreens, PortNameOnlyCompletesTheSearchScreen) {
    TTerminalState state;
    // Kind 2 ignores the port name, so its last row keeps its fixed text.
    state.ShowStatusScreen(2, "COM7");
    EXPECT_EQ(state.Row(3), "   megnyitva!");
}

TEST(TerminalStatusScreens, UnknownKindChangesNothing) {
    TTerminalState state;
    state.ShowStatusScreen(1);
    state.SetDisplayMode(TDisplayMode::Graphic);
    // -1 and 4 lie just outside kinds 0 to 3; the mode and the text of the earlier screen 1
    // remain.
    for (int kind : {-1, 4}) {
        state.ShowStatusScreen(kind, "COM1");
        EXPECT_EQ(state.DisplayMode(), TDisplayMode::Graphic);
        EXPECT_EQ(state.Row(3), "  kommunikáció!");
    }
}

} // namespace
} // namespace tvx
