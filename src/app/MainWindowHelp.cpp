// The Help and About commands of the main window.
#include "app/MainWindow.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/HelpWindow.h"

namespace pellex {

// The main window's Help always shows the directory help; the print window
// opens the print help itself.
void MainWindow::showHelp() {
    HelpWindow help(this);
    help.loadHelpFile(0);
    help.exec();
}

void MainWindow::showAbout() {
    AboutWindow about(this);
    about.exec();
}

} // namespace pellex
