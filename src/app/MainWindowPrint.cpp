// The Print command of the main window.
#include "app/MainWindow.h"
#include "dialogs/PrintWindow.h"

namespace pellex {

void MainWindow::btnPrintClick() {
    PrintWindow printMe(this, *search_, searchPath_);
    printMe.exec();
}

} // namespace pellex
