#include "app/Pellexs.h"
#include "dialogs/AboutMe.h"
#include "dialogs/HelpMe.h"

namespace pellex {

// The main window's Help always shows the directory help; the print window
// opens the print help itself.
void TfrmPellex::mmHelpClick() {
    TfrmHelpMe help(this);
    help.LoadHelpFile(0);
    help.exec();
}

void TfrmPellex::mmAboutClick() {
    TfrmAboutTrelm about(this);
    about.exec();
}

} // namespace pellex
