/*
 * Shows the bundled help pages in one window that does not wait for an answer. It has a contents
 * list filled from HelpPages, a QTextBrowser reading qrc:/help/, and back, forward and contents
 * buttons. The browser leads: its source and history signals feed SourceChanged, which sets the
 * title and selects the matching list item while the list's signals are blocked. A choice in the
 * list or a button press calls ShowPage. ShowHelpOver keeps a single instance, made on first use,
 * and moves it under whichever window may take input.
 */
#include "app/ui/Form_Help.h"

#include "app/ui/HelpTopics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tvx {

namespace {

const QString kRoot = QStringLiteral("qrc:/help/");

QUrl PageUrl(const QString& page) { return QUrl(kRoot + page); }

} // namespace

TForm_Help::TForm_Help(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Help");
    setWindowTitle("Tarvolinex - Súgó");
    // A window of its own beside the program, not a dialog waiting for an answer.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    back_ = new QPushButton(QString::fromUtf8("◀ Vissza"), this);
    back_->setObjectName("Bt_Back");
    forward_ = new QPushButton(QString::fromUtf8("Előre ▶"), this);
    forward_->setObjectName("Bt_Forward");
    home_ = new QPushButton(QString::fromUtf8("Témakörök"), this);
    home_->setObjectName("Bt_Contents");
    // Not auto-default, so Enter in the window presses none of these buttons.
    for (QPushButton* button : {back_, forward_, home_}) button->setAutoDefault(false);
    // Both start disabled; the browser's backwardAvailable and forwardAvailable signals enable
    // them once there is history.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    contents_ = new QListWidget(this);
    contents_->setObjectName("List_Contents");
    for (const THelpPage& page : HelpPages()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(page.title), contents_);
        // The page's file name is kept in the item's UserRole data, which SourceChanged matches
        // on.
        item->setData(Qt::UserRole, QString::fromUtf8(page.file));
    }

    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenLinks(true);
    // External links are not handed on to the desktop.
    browser_->setOpenExternalLinks(false);
    // Relative names in the pages resolve inside the bundled help resources.
    browser_->setSearchPaths({QStringLiteral(":/help")});

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("Splitter");
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    // On a resize the page takes the extra width and the list keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 590});
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back_);
    buttons->addWidget(forward_);
    buttons->addWidget(home_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home_, &QPushButton::clicked, this, [this] { ShowPage(QString::fromUtf8(kHelpContentsPage)); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &TForm_Help::SourceChanged);
    // Back and forward restore a page without always telling its source.
    connect(browser_, &QTextBrowser::historyChanged, this, [this] { SourceChanged(browser_->source()); });
    // item is null when the current item is cleared, and then nothing is shown.
    connect(contents_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) ShowPage(item->data(Qt::UserRole).toString());
    });

    // Every window starts at the contents page.
    browser_->setSource(PageUrl(QString::fromUtf8(kHelpContentsPage)));
    resize(880, 620);
}

void TForm_Help::ShowPage(const QString& page) {
    const QUrl url = PageUrl(page);
    // The same page again keeps its place and adds nothing to the history.
    if (url == browser_->source()) return;
    browser_->setSource(url);
}

// For example, "page.html#part" gives "page.html".
QString TForm_Help::CurrentPage() const { return browser_->source().adjusted(QUrl::RemoveFragment).fileName(); }

void TForm_Help::SourceChanged(const QUrl& source) {
    // The browser tells the new page before source() has it.
    const QString page = source.adjusted(QUrl::RemoveFragment).fileName();
    const QString title = browser_->documentTitle();
    // An untitled page leaves only the program's help caption.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tarvolinex - Súgó") : QStringLiteral("Tarvolinex - Súgó - ") + title);
    // The list follows the browser; choosing from it is the user's act only.
    const QSignalBlocker blocker(contents_);
    // Cleared first, so a page with no list entry leaves nothing selected.
    contents_->setCurrentItem(nullptr);
    for (int i = 0; i < contents_->count(); ++i) {
        if (contents_->item(i)->data(Qt::UserRole).toString() != page) continue;
        contents_->setCurrentRow(i);
        break;
    }
}

void ShowHelpOver(QPointer<TForm_Help>& help, QWidget& frame, const QString& page) {
    // Only a modal dialog's own children take input while it runs.
    QWidget* owner = QApplication::activeModalWidget();
    // The help window, when it is itself the active modal widget, is not made its own parent.
    if (!owner || owner == help) owner = &frame;
    if (!help) {
        help = new TForm_Help(owner);
    } else if (help->parentWidget() != owner) {
        const QRect place = help->geometry();
        const bool shown = help->isVisible();
        // setParent hides the widget, so its place is put back and it is shown again below. Its
        // own flags are passed so that it stays a window of its own.
        help->setParent(owner, help->windowFlags());
        if (shown) help->setGeometry(place);
    }
    // ShowPage ignores the page already shown, so asking for it again only brings the window
    // forward.
    help->ShowPage(page);
    help->show();
    help->raise();
    help->activateWindow();
}

} // namespace tvx
