#pragma once
// The painted parts of the terminal window: the terminal's body, lamps, graphic
// cells, keys and the size switch. Each draws from the terminal state or a flag
// the window sets; none keeps any state of the terminal itself.
#include "terminal/TerminalState.h"
#include "terminal/ui/TerminalLayout.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tvx {

// A 0x00BBGGRR colour value.
QColor ColourOf(std::uint32_t colourRef);

class TBackgroundPicture : public QWidget {
public:
    TBackgroundPicture(const TTerminalLayout& layout, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TTerminalLayout& layout_;
};

class TLampPicture : public QWidget {
public:
    TLampPicture(QColor litColour, QWidget* parent);
    void SetLit(bool lit);
    bool Lit() const { return lit_; }
    QColor ShownColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor litColour_;
    bool lit_ = false;
};

class TGraphicCell : public QWidget {
public:
    TGraphicCell(const TTerminalState& state, const TTerminalLayout& layout, int row, int column,
                 QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TTerminalState& state_;
    const TTerminalLayout& layout_;
    int row_;
    int column_;
};

class TKeyPicture : public QWidget {
public:
    // `onPress(true)` on mouse button down, `onPress(false)` on button up.
    TKeyPicture(const TTerminalState& state, int key, std::function<void(bool)> onPress, QWidget* parent);
    int Key() const { return key_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const TTerminalState& state_;
    int key_;
    std::function<void(bool)> onPress_;
    bool mouseHeld_ = false;
};

class TSizeSwitchPicture : public QWidget {
public:
    // `toBig`: the picture offers the big size (it sits on the small panel).
    TSizeSwitchPicture(bool toBig, std::function<void()> onClick, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool toBig_;
    std::function<void()> onClick_;
};

} // namespace tvx
