// The Print command of the main window.
#include "app/MainWindow.h"
#include "dialogs/PrintWindow.h"

namespace pellex {

void MainWindow::print() {
    PrintWindow window(this, *search_, searchPath_);
    window.exec();
}

} // namespace pellex
