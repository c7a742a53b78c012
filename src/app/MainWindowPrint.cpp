// The Print command of the main window.
#include "app/ListingModel.h"
#include "app/MainWindow.h"
#include "dialogs/PrintWindow.h"

namespace pellex {

void MainWindow::print() {
    // Prints the rows as shown: sorted, filtered or in walk order.
    PrintWindow window(this, *search_, searchPath_, {}, listingModel_->view());
    window.exec();
}

} // namespace pellex
