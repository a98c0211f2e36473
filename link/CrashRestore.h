#pragma once
// A program that dies (a crash, SIGTERM, SIGINT, SIGHUP) gives the serial devices
// it holds their own settings back before it goes, so a terminal program or the
// next start finds the line as it was. Installed once by each program's main;
// the platform backend chosen in CMake implements it.
namespace tvx {

void InstallPortRestoreOnCrash();

} // namespace tvx
