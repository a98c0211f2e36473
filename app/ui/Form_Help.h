#pragma once
#include <QDialog>

namespace tvx {

// "Témakörök": the program's own help page, shipped inside the program.
class TForm_Help : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Help(QWidget* parent = nullptr);
};

} // namespace tvx
