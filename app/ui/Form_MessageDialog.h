#pragma once
// The program's own message window: a bold title, up to twelve queued lines, an
// icon and a row of buttons chosen by flags. Created once and reused.
#include "base/MessageDialog.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;

namespace tvx {

class TForm_MessageDialog : public QDialog, public TMessageDialogBase {
    Q_OBJECT
public:
    explicit TForm_MessageDialog(QWidget* parent = nullptr);

    // Runs modally; returns the pressed button's flag, or kDialogClosed for
    // Escape and the close box (and for a Show refused while one is showing).
    int Show(TIconKind icon, const std::string& caption, const std::string& title, std::uint16_t flags) override;

    // The controls of the showing in progress (empty between showings).
    QLabel* IconBox() const { return iconBox_; }
    QLabel* TitleLabel() const { return titleLabel_; }
    const std::vector<QLabel*>& LineLabels() const { return lineLabels_; }
    const std::vector<QPushButton*>& Buttons() const { return buttons_; }

public slots:
    // Escape (on the dialog or any button) and the close box end up here.
    void reject() override;

private:
    int ShowLines(TIconKind icon, const std::string& caption, const std::string& title,
                  const std::vector<std::string>& lines, std::uint16_t flags);
    void ClearShowing();

    QLabel* iconBox_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    std::vector<QLabel*> lineLabels_;
    std::vector<QPushButton*> buttons_;
};

// The system sound that goes with a message icon.
void BeepFor(TIconKind icon);

} // namespace tvx
