#pragma once
#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace tvx {

// "Témakörök": the program's own help, shipped inside the program. A contents list
// beside the page browser; one window, reused for every page asked for.
class TForm_Help : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Help(QWidget* parent = nullptr);

    // A page under :/help/ by its file name, optionally with "#anchor".
    void ShowPage(const QString& page);
    // The file name of the page shown, without the anchor.
    QString CurrentPage() const;

    QTextBrowser* Browser() const { return browser_; }
    QListWidget* Contents() const { return contents_; }

private:
    void SourceChanged(const QUrl& source);

    QListWidget* contents_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* forward_ = nullptr;
    QPushButton* home_ = nullptr;
};

// Shows `help` (made at the first call) at `page`, over the modal dialog that runs
// (it blocks every other window) or else over `frame`.
void ShowHelpOver(QPointer<TForm_Help>& help, QWidget& frame, const QString& page);

} // namespace tvx
