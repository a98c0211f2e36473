// Shows the frame window with a message on top, for looking at the layout on a
// real display. Quits by itself after a few seconds.
#include "app/ui/Form_MessageDialog.h"
#include "app/ui/Form_Tarvolinex.h"
#include "link/PortThread.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string which = argc > 1 ? argv[1] : "question";
    const std::string settings = argc > 2 ? argv[2] : "/tmp/tvx-demo.ini";
    tvx::TForm_Tarvolinex frame(settings);
    frame.show();
    QTimer::singleShot(8000, &app, [] { std::exit(0); });
    QTimer::singleShot(300, &frame, [&] {
        auto& dialog = frame.MessageDialog();
        if (which == "error") {
            dialog.QueueLine("A fájl nem írható! (Lehet, hogy írásvédett)");
            dialog.Show(tvx::TIconKind::Error, "Hiba!", "tarvolinex.ini", tvx::btn::Ok);
        } else if (which == "long") {
            for (int i = 1; i <= 15; ++i) dialog.QueueLine("Árvíztűrő tükörfúrógép, sor " + std::to_string(i));
            dialog.Show(tvx::TIconKind::Warning, "Figyelem!", "Kiolvasás folyamatban!", tvx::btn::Ok | tvx::btn::SkipAll);
        } else if (which == "denied" || which == "denied-usb") {
            // A port the user may not open, as the port thread reports it.
            const bool usb = which == "denied-usb";
            if (!usb) dialog.QueueLine("Az eszköz nem nyitható meg");
            for (const auto& line :
                 tvx::AccessDeniedLines(usb ? tvx::TLinkKind::Usb : tvx::TLinkKind::Serial))
                dialog.QueueLine(line);
            dialog.Show(tvx::TIconKind::Error, "Hiba!", usb ? "USB port hiba!" : "Soros port hiba!",
                        tvx::btn::Ok);
        } else if (which == "about") {
            frame.Menu_AboutClick();
        } else if (which == "question") {
            dialog.QueueLine("A paraméter fájl már létezik.");
            dialog.QueueLine("Felülírja?");
            dialog.Show(tvx::TIconKind::Question, "Megerősítés", "beallitas.par", 480);
        }
    });
    return QApplication::exec();
}
