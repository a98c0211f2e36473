#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "params/EntryConversion.h"

#include <ostream>

namespace tvx::cli {

int RunSet(const TArgs& args, TIo& io) {
    const auto port = args.Option("port");
    if (!port || args.Positional().size() != 2) {
        io.err << "Használat: tarvolinex-cli set --port PORT MENÜSZÁM ÉRTÉK\n"
                  "(választókapcsolónál ÉRTÉK a választható érték szövege, vagy #N: a lista N. választható "
                  "értéke)\n";
        return kExitUsage;
    }
    TCliSession cli(io);
    if (!cli.Open(*port) || !cli.ReadTables()) return kExitFailed;
    const auto menu = cli.FindParameter(args.Positional()[0]);
    if (!menu) return kExitFailed;
    auto& c = cli.Session().Converter();
    // The value goes through the modify dialog's conversion and checks; whatever
    // they refuse is told and nothing reaches the line.
    TEntryMessage message = TEntryMessage::BadValue;
    TParamEdit edit;
    try {
        edit = c.BeginEdit(*menu, TValueSlot::Value);
        message = ApplyEntry(c, edit, args.Positional()[1]);
    } catch (const TRangeError&) {
        message = TEntryMessage::BadValue;
    }
    if (message != TEntryMessage::None) {
        io.err << EntryMessageText(message, edit.EditParam) << '\n';
        return kExitFailed;
    }
    // Downloaded even when it equals the model's value, as "Letöltés" does; done only
    // when the converter took it.
    if (!cli.RunTransfer(TSelectionCode::SelectedChanged, true, *menu)) return kExitFailed;
    return kExitOk;
}

} // namespace tvx::cli
