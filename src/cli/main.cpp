// SPDX-License-Identifier: MIT
#include "cli/ListMain.h"

int main(int argc, char** argv) {
#ifdef PELLEX_LIST_PRINT
    // Only a build that defines PELLEX_LIST_PRINT hands runList a printing function.
    return pellex::runList(argc, argv, &pellex::printListingPdf);
#else
    return pellex::runList(argc, argv);
#endif
}
