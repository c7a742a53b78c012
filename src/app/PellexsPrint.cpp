// The Print command of the main window.
#include "app/Pellexs.h"
#include "output/PrintMe.h"

namespace pellex {

void TfrmPellex::btnPrintClick() {
    TfrmPrintMe printMe(this, *FormatOptions, SearchPath);
    printMe.exec();
}

} // namespace pellex
