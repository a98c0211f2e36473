/*
 * Maps widgets to help pages and handles F1 for the whole application. HelpPageOf walks from a
 * widget up through its parents. At each level it tries the widget's own help-page property first,
 * then looks up its objectName in the topic table. THelpKeyFilter claims unmodified F1 at the
 * ShortcutOverride stage so that no shortcut consumes it. On the key press that follows, it passes
 * the page of the receiving widget to the open callback. The page and topic tables are handed out
 * read-only as spans.
 */
#include "app/ui/HelpTopics.h"

#include <QKeyEvent>
#include <QWidget>

#include <array>

namespace tvx {

namespace {

// The declared size must match the number of rows. Extra rows fail to compile, and missing rows
// leave trailing entries with null pointers.
constexpr std::array<THelpPage, 21> kPages{{
    {"index.html", "Témakörök"},
    {"foablak.html", "A főablak"},
    {"uzenetek.html", "Üzenetek ablak"},
    {"terminal.html", "Terminál ablak"},
    {"terminal-memoria.html", "Terminál memória"},
    {"adatkiolvasas.html", "Adatkiolvasás"},
    {"parameterek.html", "Paraméterek ablak"},
    {"kivalasztas.html", "Paraméter csoport kiválasztása"},
    {"modositas.html", "Paraméter módosítása"},
    {"atvitel.html", "Paraméterek letöltése és kiolvasása"},
    {"memoria.html", "Memóriában tárolt paraméterek"},
    {"parameterfajl.html", "Paraméter fájl ablak"},
    {"elokeszites.html", "Paraméterkészlet előkészítése frekvenciaváltó nélkül"},
    {"naplok.html", "Eseménynapló és hibanapló"},
    {"trend.html", "Trend ablak"},
    {"elozmenyek.html", "Előzmények ablak"},
    {"exportalas.html", "Exportálás"},
    {"nyomtatas.html", "Nyomtatás"},
    {"uzenetablak.html", "Üzenet ablakok"},
    {"nevjegy.html", "Névjegy"},
    {"parancssor.html", "Parancssor"},
}};

// Every window and dialog of the program; several windows share a page.
constexpr std::array<THelpTopic, 23> kTopics{{
    {"Form_Tarvolinex", "foablak.html"},
    {"Form_Entries", "uzenetek.html"},
    {"Form_Terminal", "terminal.html"},
    {"Form_Readout", "adatkiolvasas.html"},
    {"Form_Parameters", "parameterek.html"},
    {"Form_ParamSelect", "kivalasztas.html"},
    {"Form_ParamModify", "modositas.html"},
    {"Form_ParamDlRo", "atvitel.html"},
    {"Form_ParamMemory", "memoria.html"},
    {"Form_ParamOpen", "parameterfajl.html"},
    {"Form_ParamSave", "parameterfajl.html"},
    {"Form_ParamCompare", "parameterfajl.html"},
    {"Form_CompareWith", "parameterfajl.html"},
    {"Form_EventLog", "naplok.html"},
    {"Form_ErrorLog", "naplok.html"},
    {"Form_LogFile", "naplok.html"},
    {"Form_Trend", "trend.html"},
    {"Form_History", "elozmenyek.html"},
    {"Form_ParamExport", "exportalas.html"},
    {"Form_ParamPrint", "nyomtatas.html"},
    {"Form_MessageDialog", "uzenetablak.html"},
    {"Form_AboutBox", "nevjegy.html"},
    {"Form_Help", "index.html"},
}};

} // namespace

std::span<const THelpPage> HelpPages() { return kPages; }

std::span<const THelpTopic> HelpTopics() { return kTopics; }

QString HelpPageOf(const QWidget* widget) {
    // Each level checks its property before its name, and the first level where either matches
    // ends the walk. For example, an unnamed button inside the widget named Form_Terminal yields
    // terminal.html.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant own = w->property(kHelpPageProperty);
        // An empty property counts as none, so the lookup falls through to the object name.
        if (own.isValid() && !own.toString().isEmpty()) return own.toString();
        const QString name = w->objectName();
        for (const THelpTopic& topic : kTopics)
            if (name == QLatin1String(topic.window)) return QString::fromUtf8(topic.page);
    }
    // Reached when neither the widget nor any ancestor matched, and also when widget is null.
    return QString::fromUtf8(kHelpContentsPage);
}

THelpKeyFilter::THelpKeyFilter(TOpenPage open, QObject* parent) : QObject(parent), open_(std::move(open)) {}

bool THelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every other event type passes through untouched.
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out, so F1 carrying only that flag still counts. Shift, Ctrl or
    // Alt let the key pass on to the window.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed here so that no shortcut (the main menu's F1 among them) takes
        // the key: the key press that follows says which window it was pressed in.
        event->accept();
        return true;
    }
    // The press reaches the window's object first and then the focused widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    // A receiver that is not a widget lets the event through, so it can still arrive at a widget
    // whose page can be found.
    if (!widget) return false;
    // Only the first, non-repeated press opens a page. Releases and auto-repeats are swallowed as
    // well, so holding F1 opens the page once. This also holds when no callback was given.
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && open_) open_(HelpPageOf(widget));
    return true;
}

} // namespace tvx
