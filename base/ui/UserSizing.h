#pragma once
// Whether the user has sized a child window by dragging its frame, as opposed to the
// program sizing it (restoring its settings, following the main window, fitting its
// texts). A window the user has not sized may follow the main window as it grows.
#include <QObject>

class QMdiSubWindow;

namespace tvx {

class TUserSizing : public QObject {
public:
    // `sizedBefore`: the settings already hold a size the user chose.
    TUserSizing(QMdiSubWindow& window, bool sizedBefore);

    bool Sized() const { return sized_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false; // a mouse button is down on the window's frame
    bool sized_ = false;
};

} // namespace tvx
