#pragma once
#include <QDialog>

namespace tvx {

// "Névjegy": the program's name, version and the converters it serves.
class TForm_AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AboutBox(QWidget* parent = nullptr);
    // Centres on the main window and runs modally.
    int ShowModalCentred();
};

} // namespace tvx
