#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QFrame;
class QLabel;
class QObject;
class QPushButton;

namespace pellex {

class LinkLabel;

// Opens a web address in the desktop's browser. Tests install a recorder.
using UrlOpener = std::function<bool(const QUrl& url)>;
// Returns the previous opener; an empty one restores QDesktopServices::openUrl.
UrlOpener setUrlOpener(UrlOpener opener);

// The product's logo, name and version, and a link to the maker's web address.
// Fixed size.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* owner = nullptr);
    ~AboutWindow() override;

    static constexpr const char* kWebAddress = "www.trelm.example";

    QFrame* Panel1 = nullptr;
    QLabel* imTrelm = nullptr;
    QLabel* Label1 = nullptr;
    LinkLabel* lbMailMe = nullptr;
    QPushButton* btOK = nullptr;

    void btOKClick();
    void lbMailMeClick(QObject* sender);
    void lbMailMeMouseEnter(QObject* sender);
    void lbMailMeMouseLeave(QObject* sender);

private:
    // Whether this window has put the pointing hand on the application.
    bool handCursor_ = false;
};

} // namespace pellex
