/*
 * Keeps one process-wide pointer to the services in use; it is never null, because a built-in
 * default takes over when nothing is installed.
 */
#include "platform/AppServices.h"

#include <cstdio>

namespace pellex {

namespace {
AppServices defaultServices;
AppServices* current = &defaultServices;
} // namespace

void AppServices::messageBox(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

AppServices& appServices() {
    return *current;
}

AppServices* setAppServices(AppServices* services) {
    // The default is reported as nullptr, so handing the result back restores it.
    AppServices* old = current == &defaultServices ? nullptr : current;
    current = services ? services : &defaultServices;
    return old;
}

} // namespace pellex
