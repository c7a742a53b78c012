// Commands whose windows and work come with later parts of the program.
#include "app/Pellexs.h"

namespace pellex {

void TfrmPellex::btnChooseDirClick() {}

void TfrmPellex::DisplaySearch() {}

void TfrmPellex::btnSaveAsClick() {}

} // namespace pellex
