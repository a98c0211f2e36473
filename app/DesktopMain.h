#pragma once
// The desktop program's run, from Qt's start to the end of its event loop: shared
// by the program's main and the benchmark's own entry, which watches the window.
#include <functional>

namespace tvx {

class TForm_Tarvolinex;

// Runs the program; `started` (may be empty) gets the main window before it is shown.
int RunDesktopProgram(int argc, char** argv, const std::function<void(TForm_Tarvolinex&)>& started = {});

} // namespace tvx
