#pragma once
// The handlers of the companion's commands, each in a file of its own.
#include "cli/CliCommand.h"

namespace tvx::cli {

int RunPorts(const TArgs& args, TIo& io);
int RunIdentify(const TArgs& args, TIo& io);
int RunRead(const TArgs& args, TIo& io);
int RunShow(const TArgs& args, TIo& io);
int RunCheck(const TArgs& args, TIo& io);
int RunGet(const TArgs& args, TIo& io);
int RunSet(const TArgs& args, TIo& io);

} // namespace tvx::cli
