// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QObject;

namespace pellex {

class LinkLabel;

// Opens a web address in the desktop's browser. Tests install a recorder.
using UrlOpener = std::function<bool(const QUrl& url)>;
// Returns the previous opener; an empty one restores QDesktopServices::openUrl.
UrlOpener setUrlOpener(UrlOpener opener);

// The product's "logo", "productName" and version, and the "webLink" to the
// maker's web address, over an "okButton". Fixed size.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* owner = nullptr);
    ~AboutWindow() override;

    static constexpr const char* kWebAddress = "www.trelm.example";

private:
    void openLink();
    // The pointer came onto or left a link label (the sender): the hand cursor
    // and red while it is there.
    void highlightLink(QObject* sender);
    void unhighlightLink(QObject* sender);

    LinkLabel* webLink_;
    // Whether this window has put the pointing hand on the application.
    bool handCursor_ = false;
};

} // namespace pellex
