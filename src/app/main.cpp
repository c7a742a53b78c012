#include "app/Application.h"
#include "app/MainWindow.h"

int main(int argc, char** argv) {
    pellex::Application app(argc, argv);
    // Whatever escapes the window's life is shown; the program still ends with 0.
    pellex::guarded([] {
        pellex::MainWindow window;
        window.show();
        QApplication::exec();
    });
    return 0;
}
