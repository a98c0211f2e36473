#include "base/ui/UserSizing.h"

#include <QEvent>
#include <QMdiSubWindow>

namespace tvx {

TUserSizing::TUserSizing(QMdiSubWindow& window, bool sizedBefore) : QObject(&window), sized_(sizedBefore) {
    window.installEventFilter(this);
}

bool TUserSizing::eventFilter(QObject* watched, QEvent* event) {
    // A drag of the frame is a press on the child window itself (its client has
    // its own events), resizes while the button is down, and the release.
    switch (event->type()) {
    case QEvent::MouseButtonPress: pressed_ = true; break;
    case QEvent::MouseButtonRelease: pressed_ = false; break;
    case QEvent::Resize:
        if (pressed_) {
            const auto* window = static_cast<QMdiSubWindow*>(watched);
            if (!window->isMaximized() && !window->isMinimized()) sized_ = true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tvx
