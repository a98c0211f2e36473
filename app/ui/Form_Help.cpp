#include "app/ui/Form_Help.h"

#include <QTextBrowser>
#include <QVBoxLayout>

namespace tvx {

TForm_Help::TForm_Help(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Help");
    setWindowTitle("Tarvolinex - Súgó");
    auto* browser = new QTextBrowser(this);
    browser->setObjectName("HelpBrowser");
    browser->setSource(QUrl("qrc:/help/tarvolinex.html"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(560, 520);
}

} // namespace tvx
