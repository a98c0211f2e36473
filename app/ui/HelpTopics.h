#pragma once
// Which help page belongs to which window, and the application-wide F1 key that
// opens it. One filter on the application reaches every window, modal dialogs
// included, without each window handling F1 itself.
#include <QObject>
#include <QString>

#include <functional>
#include <span>

class QWidget;

namespace tvx {

inline constexpr const char* kHelpContentsPage = "index.html";
// A widget may name its own page in this property (a file name under :/help/);
// it wins over the table below.
inline constexpr const char* kHelpPageProperty = "helpPage";

// A page of the help, in the order the contents list shows them.
struct THelpPage {
    const char* file;
    const char* title;
};
std::span<const THelpPage> HelpPages();

// A window or dialog, by its objectName, and the page that describes it.
struct THelpTopic {
    const char* window;
    const char* page;
};
std::span<const THelpTopic> HelpTopics();

// The page of the first widget from `widget` up through its parents that has one;
// the contents page when none has.
QString HelpPageOf(const QWidget* widget);

// Installed on the application: F1 (without modifiers) opens the page of the
// window that has the keyboard focus, and is never passed on to that window.
class THelpKeyFilter : public QObject {
    Q_OBJECT
public:
    using TOpenPage = std::function<void(const QString& page)>;
    explicit THelpKeyFilter(TOpenPage open, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TOpenPage open_;
};

} // namespace tvx
