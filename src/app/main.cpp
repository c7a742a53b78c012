#include "app/PellexApp.h"
#include "app/Pellexs.h"

int main(int argc, char** argv) {
    pellex::PellexApp app(argc, argv);
    // Whatever escapes the window's life is shown; the program still ends with 0.
    pellex::Guarded([] {
        pellex::TfrmPellex window;
        window.show();
        QApplication::exec();
    });
    return 0;
}
