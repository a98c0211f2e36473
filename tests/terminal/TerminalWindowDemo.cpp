// Shows the terminal window inside a document area for looking at it on a real
// display: terminal_window_demo status|text|graphic big|small [seconds].
// Quits by itself.
#include "terminal/ui/Form_Terminal.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <cstdlib>
#include <string>

namespace {

// Builds a 19-byte display frame: 'M', a zero byte, the status byte, then the text cut or padded
// with spaces to exactly 16 bytes, so an empty text gives sixteen spaces.
tvx::TBytes Line(std::uint8_t status, const std::string& text) {
    tvx::TBytes payload{'M', 0, status};
    for (std::size_t i = 0; i < 16; ++i)
        payload.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
    return payload;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Any first word other than the three handled below leaves the state as constructed; a seconds
    // argument that is not a number gives 0 through atoi, so the timer fires as soon as the event
    // loop runs.
    const std::string which = argc > 1 ? argv[1] : "text";
    const bool big = argc > 2 && std::string(argv[2]) == "big";
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 6;

    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.resize(700, 620);
    frame.move(0, 0);

    tvx::TTerminalState state;
    tvx::TTerminalSettings settings;
    settings.Size = big;
    settings.Left = 20;
    settings.Top = 20;
    // The state is declared before the window, so it is destroyed after the window that draws it.
    tvx::TForm_Terminal terminal(state, settings, area);

    if (which == "status") {
        state.ShowStatusScreen(3, "COM3");
    } else if (which == "text") {
        // Display codes of the converter: 0x82 é, 0x93 ő, 0xF8 degree sign.
        state.ShowDisplayLine(Line(0x0C, "1.1 Kimen\x82s    "));
        state.ShowDisplayLine(Line(0x0D, "    Frekvencia  "));
        state.ShowDisplayLine(Line(0x0E, "  49.87 Hz      "));
        state.ShowDisplayLine(Line(0x0F, "H\x93m\x82rs.  41\xF8"
                                         "C"));
        // Key 6 is held down in the state, so its picture is drawn in the pressed look.
        state.PressKey(6);
    } else if (which == "graphic") {
        state.SetDisplayMode(tvx::TDisplayMode::Graphic);
        for (std::uint8_t r = 0; r < 3; ++r) {
            // Rows 0 to 2 use status 0x08|r; the empty text starts every byte as a space before
            // the loop overwrites cells 0 to 12.
            tvx::TBytes payload = Line(static_cast<std::uint8_t>(0x08 | r), "");
            // A bar graph rising to the right, the three characters after it.
            for (std::size_t c = 0; c < 13; ++c) {
                const std::size_t height = c / 4 + 1; // 1-4
                const int fromBottom = 2 - r;
                // Picks code 5, 4 or 32 by comparing the column height with the row's place from
                // the bottom: on the bottom row (r 2, fromBottom 0) columns 0-3 have height 1 and
                // get 4, the rest get 5; on the top row (fromBottom 2) only columns 8-11, height
                // 3, get 4 and columns 0-7 stay 32.
                payload[3 + c] = height > static_cast<std::size_t>(fromBottom + 1)    ? 5
                                 : height == static_cast<std::size_t>(fromBottom + 1) ? 4
                                                                                      : 32;
                if (c == 12) payload[3 + c] = static_cast<std::uint8_t>(r * 3); // a few other glyphs
            }
            const char* tail[] = {"100", " 50", "  0"};
            // Bytes 16 to 18 follow the thirteen cells and carry three characters for each row.
            for (std::size_t i = 0; i < 3; ++i)
                payload[16 + i] = static_cast<std::uint8_t>(tail[r][i]);
            state.ShowDisplayLine(payload);
        }
        state.ShowDisplayLine(Line(0x0B, "Terhel\x82s    72%"));
    }

    frame.show();
    // std::exit ends the process from inside the event loop, so exec does not return and the
    // objects on main's stack are not destroyed.
    QTimer::singleShot(seconds * 1000, &app, [] { std::exit(0); });
    return QApplication::exec();
}
