#pragma once
// The entries window ("Üzenetek"): the journal shown as coloured, read-only text
// in a child window of the main frame. Closing it only hides it.
#include "base/Settings.h"
#include "base/Journal.h"
#include "base/ui/UserSizing.h"

#include <QMdiSubWindow>

#include <cstddef>

class QLineEdit;
class QMdiArea;
class QTextEdit;

namespace tvx {

class TForm_Entries : public QMdiSubWindow, public IJournalView {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 200;

    // Added to `area` (when given) as a child window; shown or hidden by ApplySettings.
    explicit TForm_Entries(QMdiArea* area, QWidget* parent = nullptr);

    void AppendLine(const TJournalLine& line) override;

    // Client size and position from the settings; hidden when they say so.
    void ApplySettings(const TEntriesSettings& settings);
    // Client size, position and visibility as they are now, for the settings file. A
    // window the user has not sized keeps the size it was given, so that it follows
    // the main window at the next start too.
    TEntriesSettings CurrentSettings() const;

    // The main window's area is `extraWidth` x `extraHeight` larger than at its
    // default size: a window the user has not sized grows by as much, its right edge
    // no further than `rightEdge` (the area's edge, or the window beside it).
    void FollowArea(int extraWidth, int extraHeight, int rightEdge);
    bool UserSized() const;

    QTextEdit* Memo() const { return memo_; }
    QLineEdit* FocusSink() const { return focusSink_; }

signals:
    // The user closed the window: it is hidden, the main window disables its hide command.
    void Hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* memo_ = nullptr;
    QLineEdit* focusSink_ = nullptr;
    std::size_t lineCount_ = 0;
    TEntriesSettings settings_;
    TUserSizing* sizing_ = nullptr;
};

} // namespace tvx
