#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QFrame;
class QLabel;
class QObject;
class QPushButton;

namespace pellex {

class TTrelmToLabel;

// Opens a web address in the desktop's browser. Tests install a recorder.
using UrlOpener = std::function<bool(const QUrl& url)>;
// Returns the previous opener; an empty one restores QDesktopServices::openUrl.
UrlOpener SetUrlOpener(UrlOpener opener);

// The product's logo, name and version, and a link to the maker's web address.
// Fixed size.
class TfrmAboutTrelm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutTrelm(QWidget* owner = nullptr);
    ~TfrmAboutTrelm() override;

    static constexpr const char* kWebAddress = "www.trelm.example";

    QFrame* Panel1 = nullptr;
    QLabel* imTrelm = nullptr;
    QLabel* Label1 = nullptr;
    TTrelmToLabel* lbMailMe = nullptr;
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
