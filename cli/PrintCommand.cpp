// print: a parameter file's set as printed pages in a PDF file on A4, drawn by
// the same page layout and renderer as the program's print dialog.
#include "cli/Commands.h"
#include "base/IniFile.h"
#include "files/ParamFile.h"
#include "reports/print/PageRenderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

namespace tvx::cli {
namespace {

constexpr const char* kUsage =
    "Használat: tarvolinex-cli print FÁJL.par -o KIMENET.pdf [--changed] [--params-only] [--margins B,F,J,A]\n";

// Resolution of the PDF pages, pixels per inch.
constexpr int kPdfResolution = 300;

// "L,T,R,B": four whole millimetres from 0 to 50.
bool ParseMargins(const std::string& text, TPrintSettings& s) {
    std::istringstream in(text);
    std::string part;
    std::vector<int> values;
    while (std::getline(in, part, ',')) {
        if (part.empty() || part.size() > 2 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        values.push_back(std::stoi(part));
        if (values.back() > kMaxMargin) return false;
    }
    if (values.size() != 4 || text.back() == ',') return false;
    s.MarginLeft = values[0];
    s.MarginTop = values[1];
    s.MarginRight = values[2];
    s.MarginBottom = values[3];
    return true;
}

// Fonts and the PDF writer need a GUI application object. Without one the
// command makes its own, on the display-less platform unless told otherwise, for
// the time of the command; it is gone again when the command returns.
class TGuiApplicationScope {
public:
    TGuiApplicationScope() {
        if (QCoreApplication::instance()) return;
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    bool Usable() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

private:
    int argc_ = 1;
    char name_[15] = "tarvolinex-cli";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

} // namespace

int RunPrint(const TArgs& args, TIo& io) {
    const auto out = args.Option("o");
    TPrintSettings options;
    options.SelectAll = !args.Flag("changed");
    options.MenuPoints = !args.Flag("params-only");
    const auto margins = args.Option("margins");
    const bool marginsRead = !margins || ParseMargins(*margins, options);
    if (!marginsRead)
        io.err << "A --margins négy egész milliméter 0 és 50 között, vesszővel elválasztva: bal,felső,jobb,alsó.\n";
    if (args.Positional().size() != 1 || !out || !marginsRead) {
        io.err << kUsage;
        return kExitUsage;
    }
    TConsoleMessageDialog messages(io.err);
    TFrequencyConverter model;
    if (!ReadParamFile(args.Positional()[0], model, messages)) return kExitFailed;
    const TGuiApplicationScope gui;
    if (!gui.Usable()) {
        io.err << "A nyomtatáshoz grafikus Qt alkalmazás kell.\n";
        return kExitFailed;
    }

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(QString::fromUtf8(kPrintDocumentTitle));
        writer.setCreator(QStringLiteral("Tarvolinex"));
        writer.setResolution(kPdfResolution);
        // The whole sheet is printable: the margins alone keep the table off its edges.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            io.err << "A PDF oldalak nem készíthetők el.\n";
            return kExitFailed;
        }
        const bool never = false;
        PrintPages(writer, painter, model, options, never);
        painter.end();
    }
    std::string error;
    if (!WriteFileReplacing(*out, std::string_view(pdf.data().constData(), static_cast<std::size_t>(pdf.size())),
                            &error)) {
        messages.QueueLine("A fájlt nem lehet létrehozni.");
        messages.Show(TIconKind::Error, "Hiba!", std::filesystem::path(*out).filename().string(), btn::Ok);
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace tvx::cli
