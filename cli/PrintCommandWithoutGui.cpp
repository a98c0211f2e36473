// print, in a build without Qt: the pages are drawn with QtGui, so there is nothing
// to print with.
#include "cli/Commands.h"

#include <ostream>

namespace tvx::cli {

int RunPrint(const TArgs&, TIo& io) {
    io.err << "A print parancs nem érhető el: a tarvolinex-cli Qt nélkül készült.\n";
    return kExitFailed;
}

} // namespace tvx::cli
