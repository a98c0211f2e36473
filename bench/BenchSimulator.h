#pragma once
// tarvolinex-sim started as a child on a pseudo-terminal for the timed line cases.
#include <string>
#include <sys/types.h>

namespace tvx::bench {

// Starts the simulator serving `link` (a symlink to its pseudo-terminal) with every
// password level granted, and returns once it says it is ready; -1 when it could
// not start. Its stderr goes to /dev/null, so that its chatter does not break up a
// benchmark's progress lines. `running`: the motor runs from the start.
pid_t StartSimulator(const std::string& link, bool running = false);

} // namespace tvx::bench
