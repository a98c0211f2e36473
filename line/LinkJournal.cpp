/*
 * Turns each piece of line news into journal entries, and for a lost connection also into status
 * bar panel texts. The engine calls Tell for events and ShowConverter once a converter is
 * identified. Both write the same four status bar panels.
 */
#include "line/LinkJournal.h"

#include "model/FrequencyConverter.h"

#include <string>

namespace tvx {

void TLinkJournal::Tell(TLinkNews news) {
    switch (news) {
    case TLinkNews::ConverterConnected:
        journal_.AddEntry(TEntryKind::Message, linktext::ConverterConnected, colour::Blue);
        break;
    case TLinkNews::ProgConnected:
        journal_.AddEntry(TEntryKind::Message, linktext::ProgConnected, colour::Blue);
        break;
    case TLinkNews::ProgDisconnected:
        journal_.AddEntry(TEntryKind::Message, linktext::ProgDisconnected, colour::Blue);
        break;
    case TLinkNews::OperConnected:
        journal_.AddEntry(TEntryKind::Message, linktext::OperConnected, colour::Blue);
        break;
    case TLinkNews::OperDisconnected:
        journal_.AddEntry(TEntryKind::Message, linktext::OperDisconnected, colour::Blue);
        break;
    // Only BothTerminals and ConverterChanged are red warnings; every other piece of news is a
    // blue message.
    case TLinkNews::BothTerminals:
        journal_.AddEntry(TEntryKind::Warning, linktext::BothTerminals, colour::Red);
        break;
    // Besides its message, the lost connection closes the journal block with a separator. It
    // resets panels 1-4 with a dash, so the identity of a converter that is gone is not left on
    // show.
    case TLinkNews::ConnectionLost:
        journal_.AddEntry(TEntryKind::Message, linktext::ConnectionLost, colour::Blue);
        journal_.AddEntry(TEntryKind::Separator, "", colour::Grey);
        statusBar_.SetPanel(1, linktext::NoConnection);
        statusBar_.SetPanel(2, std::string(linktext::ConverterPrefix) + "-");
        statusBar_.SetPanel(3, "-");
        statusBar_.SetPanel(4, "-");
        break;
    case TLinkNews::ConverterChanged:
        journal_.AddEntry(TEntryKind::Warning, linktext::ConverterChanged, colour::Red);
        break;
    }
}

// Panels 1-4 here are the ones ConnectionLost resets. Panel 4 shows the software version text
// built with the flag true.
void TLinkJournal::ShowConverter(const TFrequencyConverter& converter) {
    statusBar_.SetPanel(1, linktext::ConnectionOk);
    statusBar_.SetPanel(2, linktext::ConverterPrefix + converter.TypeText());
    statusBar_.SetPanel(3, converter.ManufacturerNumberText());
    statusBar_.SetPanel(4, converter.SoftwareVersionText(true));
}

} // namespace tvx
