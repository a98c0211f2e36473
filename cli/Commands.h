#pragma once
// The handlers of the companion's commands, each in a file of its own.
#include "cli/CliCommand.h"

#include <string>

namespace tvx::cli {

int RunPorts(const TArgs& args, TIo& io);
int RunIdentify(const TArgs& args, TIo& io);
int RunRead(const TArgs& args, TIo& io);
int RunShow(const TArgs& args, TIo& io);
int RunCheck(const TArgs& args, TIo& io);
int RunGet(const TArgs& args, TIo& io);
int RunSet(const TArgs& args, TIo& io);
int RunLog(const TArgs& args, TIo& io);
int RunExport(const TArgs& args, TIo& io);
int RunPrint(const TArgs& args, TIo& io);
int RunDownload(const TArgs& args, TIo& io);
int RunDiff(const TArgs& args, TIo& io);
int RunWatch(const TArgs& args, TIo& io);
int RunEdit(const TArgs& args, TIo& io);
int RunNew(const TArgs& args, TIo& io);
int RunHistory(const TArgs& args, TIo& io);

// A log file by its header; a file with neither a log nor a parameter file header
// counts as a log file when its name ends in ".log". For show and check.
bool IsLogFile(const std::string& path);
// The rows of a log file as its window lists them, on `io.out`; exit code.
int ShowLogFile(const std::string& path, TIo& io);
int CheckLogFile(const std::string& path, TIo& io);

} // namespace tvx::cli
