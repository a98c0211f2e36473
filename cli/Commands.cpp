// The companion's commands: one line each in the table below.
#include "cli/CliCommand.h"
#include "cli/Commands.h"

namespace tvx::cli {

// Commands returns the whole command table; the same vector object comes back on every call, so
// callers can keep the reference for as long as the program runs.
const std::vector<TCommand>& Commands() {
    // The static local is built once, on the first call. Judging by how the handlers read their
    // arguments, each entry gives: the command name, its usage line, the help text, the options
    // that take a value, the handler, and, where it has any, the flags. For example, RunDownload
    // reads args.Option("port") and args.Flag("all"), which matches download's {"port"} and
    // {"all"}. RunExport reads "format" and "o" as values and "changed", "params-only", "no-value"
    // and "no-default" as flags. Positional words such as MENÜSZÁM or FÁJL.par are not listed
    // here; each handler counts them itself.
    static const std::vector<TCommand> commands = {
        {"ports", "ports", "a port menü bejegyzései soronként (elválasztó: -)", {}, RunPorts},
        {"read", "read --port PORT -o KIMENET.par", "a frekvenciaváltó tábláinak és paramétereinek kiolvasása paraméter fájlba (haladás a hibakimeneten)",
         {"port", "o"}, RunRead},
        {"identify", "identify --port PORT", "a frekvenciaváltó azonosítása (PORT: port név, eszköz útvonal vagy SIM); ha az előzmények ismerik, a paraméterkészletét is kiolvassa, és a legutóbb mentett óta a frekvenciaváltón megváltozott paramétereket a hibakimenetre írja",
         {"port"}, RunIdentify},
        {"get", "get --port PORT MENÜSZÁM", "egy paraméter kiolvasása a frekvenciaváltóból (MENÜSZÁM, ahogy a Paraméterek ablak mutatja, pl. 2-1-3): érték, tabulátor, mértékegység",
         {"port"}, RunGet},
        {"set", "set --port PORT MENÜSZÁM ÉRTÉK", "egy paraméter letöltése a frekvenciaváltóba: szám (. vagy , tizedesjel), N, választókapcsoló szövege vagy #N (a módosító ablak listájának N. választható értéke; kell, ha több választható értéknek ugyanaz a szövege), menüszám, szöveg. Amit a módosító ablak nem fogad el (több tizedesjegy, mint amennyit a paraméter mutat, határértéken kívüli vagy nem választható érték, menüszám, amelyhez nincs sor), azt nem küldi el: az ok a hibakimeneten, kilépés 1-gyel; 0 csak ha a frekvenciaváltó elfogadta",
         {"port"}, RunSet},
        {"download", "download --port PORT FÁJL.par [--all]", "paraméter fájl betöltése a frekvenciaváltó paraméterkészletébe és letöltése: az alapértéktől eltérő értékek (--all: minden paraméter); más típusú frekvenciaváltóba csak az akármilyen típusba tölthető paraméterek; a frekvenciaváltóban más menüszámon álló paramétert nem tölti be (mindkét számot kiírja), a nem letölthető paramétert és a formátumba nem férő szöveget elutasítja; 0 csak ha minden betöltött értéket elfogadott a frekvenciaváltó",
         {"port"}, RunDownload, {"all"}},
        {"log", "log --port PORT (--event|--error) -o KIMENET.log", "a frekvenciaváltó esemény- (--event) vagy hibanaplójának (--error) kiolvasása napló fájlba (haladás a hibakimeneten)",
         {"port", "o"}, RunLog, {"event", "error"}},
        {"show", "show FÁJL.par|FÁJL.log", "napló fájlnál a napló ablak sorai tabulátorral: sorszám, dátum, idő, üzemóra, esemény vagy hiba; előtte # sorok: típus, gyári szám, verzió, oszlopcímek. Paraméter fájlnál a fájl ablakának sorai tabulátorral: menüszám, szöveg, érték, mértékegység, alapérték, jelek (* eltér az alapértéktől, X nem tölthető be, T csak azonos típusba, G nem átvihető, H fejléc, ? olvashatatlan); előtte # sorok: típus, gyári szám, verzió", {}, RunShow},
        {"export", "export FÁJL.par|FÁJL.log --format txt|csv|xls|html -o KIMENET [--changed] [--params-only] [--no-value] [--no-default]",
         "paraméter fájl exportálása, ahogy az Exportálás ablak a teljes paraméterkészletet írja: txt szóközökkel formázott szöveg, csv pontosvesszővel tagolt, xls munkalap, html weblap (Windows-1250, CR LF). --changed csak az alapbeállítástól eltérő paraméterek, --params-only menüpontok nélkül, --no-value / --no-default az aktuális érték / alapbeállítás oszlopa nélkül (a kettő együtt használati hiba). Napló fájlt úgy ír, ahogy a napló ablak exportálja",
         {"format", "o"}, RunExport, {"changed", "params-only", "no-value", "no-default"}},
        {"print", "print FÁJL.par -o KIMENET.pdf [--changed] [--params-only] [--margins B,F,J,A]",
         "paraméter fájl nyomtatása PDF fájlba A4-es oldalakra, ahogy a Nyomtatás ablak nyomtatja: fejléc sor minden oldalon, alul oldalszám. --changed csak az alapbeállítástól eltérő paraméterek, --params-only menüpontok nélkül, --margins a bal, felső, jobb és alsó margó milliméterben (0-50, alapértelmezés 20,20,20,20)",
         {"o", "margins"}, RunPrint, {"changed", "params-only"}},
        {"diff", "diff A.par B.par | diff --port PORT A.par",
         "két paraméterkészlet összehasonlítása: két paraméter fájlé menüszám szerint, vagy --port-tal az A.par fájlé és a frekvenciaváltóé (a táblák és a paraméterek kiolvasása után) paraméter szerint, ahogy a download töltené be; a más menüszámon álló paraméter mindkét száma a hibakimeneten. Soronként egy eltérő paraméter tabulátorral: menüszám, szöveg, A értéke, B értéke, alapérték (A-é; ha A-ban nincs, B-é), fejléc nélkül; a csak az egyik oldalon meglévő paraméter másik értéke —. 0 megegyezik, 1 eltér, 2 használati hiba, olvashatatlan fájl vagy elérhetetlen frekvenciaváltó (az ok a hibakimeneten)",
         {"port"}, RunDiff},
        {"watch", "watch --port PORT MENÜSZÁM... [--interval MS] [--count N | --duration S]",
         "a frekvenciaváltó számértékű paramétereinek (legfeljebb 8, pl. a 1-1 futási értékei) folyamatos kiolvasása: soronként egy minta tabulátorral: az első minta óta eltelt ezredmásodperc, majd az értékek, ahogy a get írja (mértékegység nélkül); előtte egy fejléc sor: ms és a menüszámok. Ha az értékek több blokkban olvashatók ki, egy sor akkor készül, amikor a kör minden blokkja megérkezett, a kör első válaszának idejével. --interval legfeljebb egy minta ennyi ezredmásodpercenként (alapértelmezés: amilyen gyorsan a vonal engedi), --count N minta után, --duration S másodperc után áll meg; Ctrl+C vagy SIGTERM után is 0-val, teljes utolsó sorral. 1 ha megszakad a kapcsolat, 2 használati hiba (hibás menüszám, nem számérték)",
         {"port", "interval", "count", "duration"}, RunWatch},
        {"edit", "edit FÁJL.par MENÜSZÁM=ÉRTÉK... [-o KIMENET.par]",
         "paraméter fájl értékeinek módosítása frekvenciaváltó nélkül, a set szabályaival (szám, N, választókapcsoló szövege vagy #N, menüszám, szöveg), a párok sorrendjében; ha bármelyiket nem fogadja el, az ok a párral a hibakimeneten, a fájl nem változik, kilépés 1-gyel. -o nélkül a fájlt cseréli le (új fájlba ír, majd átnevezi)",
         {"o"}, RunEdit},
        {"new", "new --from CACHE.dat|--sample -o KIMENET.par",
         "előkészített paraméterkészlet frekvenciaváltó nélkül: egy már látott frekvenciaváltó típus táblái a tábla gyorsítótár fájlból (--from; a data mappában), vagy a beépített minta frekvenciaváltóé (--sample); minden paraméter az alapértékén, a gyártási szám helyén 0 (a show „előkészített”-nek írja). A menühivatkozást tartalmazó sorok az alapértéküket tartják: ezeket a hibakimenet ellenőrzendőnek sorolja fel. 1 ha a gyorsítótár fájl hiányzik, idegen vagy sérült (az ok a hibakimeneten)",
         {"from", "o"}, RunNew, {"sample"}},
        {"history", "history [--serial N] [--type T] [--param MENÜSZÁM] | history --snapshot AZONOSÍTÓ -o KIMENET.par",
         "a program által látott frekvenciaváltók előzményei tabulátorral, a legújabb elöl, fejléc sorral: idő, típus, gyári szám, esemény (kiolvasott vagy letöltés utáni paraméterkészlet, írás, változás a frekvenciaváltón, új szoftver verzió), menüszám, régi és új érték (nyers szavak), az írás eredménye, program; --serial: a gyári szám sorszáma, --type: a típus eleje, --param: egy paraméter írásai, változásai és értéke a paraméterkészletekben; utolsó oszlop: a paraméterkészlet azonosítója. --snapshot: az azonosítójú paraméterkészlet paraméter fájlba (a típus tábla gyorsítótára kell hozzá)",
         {"serial", "type", "param", "snapshot", "o"}, RunHistory},
        {"check", "check FÁJL.par|FÁJL.log|FÁJL.dat|FÁJL.mem", "paraméter fájl, napló fájl, tábla gyorsítótár fájl vagy terminál memória fájl ellenőrzése: 0 ép, 1 hibás (az olvasó üzenetei a hibakimeneten), 2 más fájl", {}, RunCheck},
    };
    // The handlers return their own exit codes, and these are not the same for every command. diff
    // uses diff(1)'s 0 same, 1 different, 2 trouble. download and edit return kExitUsage for a
    // malformed command line and kExitFailed when a file, the line or the converter fails. Any
    // change to a command's meaning of an exit code should therefore also go into its help text
    // above, which states those codes for diff, watch, check, download and new.
    return commands;
}

} // namespace tvx::cli
