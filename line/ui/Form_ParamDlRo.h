#pragma once
// The transfer window ("Paraméterek letöltése"/"Paraméterek kiolvasása"): progress,
// the log of problems, "Mégse" that becomes "OK", and the connection-lost panel.
// It shows what the transfer tells it and hands the two buttons back to it.
#include "line/Transfer.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace tvx {

class TForm_ParamDlRo final : public QDialog, public ITransferView {
    Q_OBJECT
public:
    explicit TForm_ParamDlRo(QWidget* parent = nullptr);

    // The transfer the buttons act on.
    void SetTransfer(TTransfer* transfer) { transfer_ = transfer; }
    // Runs the window modally until the transfer has closed it.
    void RunModal();

    void Open(const std::string& caption) override;
    void AppendLog(const std::string& text, std::uint32_t colour) override;
    void SetProgress(std::uint32_t position, std::uint32_t maximum) override;
    void ShowOk() override;
    void SetCommErrorPanel(bool visible) override;
    void CloseWindow() override;

    // ---- event handlers ----
    void Bt_CancelClick();
    void Bt_OKClick();

    // For the program and its tests.
    QTextEdit* Log() const { return log_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* OkButton() const { return ok_; }
    QLabel* CommErrorPanel() const { return panel_; }

protected:
    // Escape and the close box act as the visible button.
    void reject() override;

private:
    TTransfer* transfer_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTextEdit* log_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* panel_ = nullptr;
    bool closing_ = false;
};

} // namespace tvx
