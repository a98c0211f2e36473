#pragma once
// Waits in a window test for what the event loop brings about. The deadline only
// keeps a broken test from hanging; use it as ASSERT_TRUE(test::WaitFor(...)) so
// that running out of time fails the test. (Qt's QTRY_ macros return from the test
// function without a GoogleTest failure.)
#include <QDeadlineTimer>
#include <QTest>

#include <functional>

namespace tvx::test {

// Processes events until `done` holds or `ms` milliseconds have passed; whether it holds.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace tvx::test
