// The desktop program.
#include "app/DesktopMain.h"
#include "base/Version.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Answered before Qt starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") {
            std::printf("tarvolinex %s\n", TVX_VERSION);
            return 0;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf("Használat: tarvolinex [--version | --help]\n\n"
                        "A ZyM frekvenciaváltók felügyeleti és üzembe helyezési programja.\n"
                        "A beállításokat a programon belül lehet megadni (Beállítások menü).\n"
                        "Parancssori társprogram: tarvolinex-cli; szimulátor: tarvolinex-sim.\n");
            return 0;
        }
    }
    return tvx::RunDesktopProgram(argc, argv);
}
