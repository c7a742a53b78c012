#pragma once

#include <string>

namespace pellex {

// What the engine needs of the running application: a message pump and a modal
// message box with one OK button. The window layer installs its own; tests
// install recorders. The default pumps nothing and writes boxes to stderr.
class AppServices {
public:
    virtual ~AppServices() = default;
    virtual void processMessages() {}
    virtual void messageBox(const std::string& text, const std::string& caption);
};

AppServices& appServices();
// Installs services (nullptr restores the default); returns the previous ones.
AppServices* setAppServices(AppServices* services);

} // namespace pellex
