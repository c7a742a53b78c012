// SPDX-License-Identifier: MIT
#include "BoxRecorder.h"
#include "MainWindowParts.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "dialogs/DirectoryChooser.h"
#include "dialogs/FormatWindow.h"
#include "platform/ErrorText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace pellex {
namespace {

using test::action;
using test::part;

// The user's locale as the program sees it at start-up, and the program's own
// translation for it loaded as the program loads it; all undone when destroyed.
class UserLanguage {
public:
    explicit UserLanguage(const char* locale) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        translator_.reset(installProgramTranslation(*qApp, QLocale()));
    }
    ~UserLanguage() {
        translator_.reset();
        QLocale::setDefault(before_);
        setEnglishErrorTexts(false);
    }
    bool loaded() const { return translator_ != nullptr; }

private:
    QLocale before_;
    std::unique_ptr<QTranslator> translator_;
};

QString menuTitle(const MainWindow& w, int index) {
    return w.menuBar()->actions().value(index)->text();
}

TEST(Translation, WindowsSpeakTheUsersLanguageOrEnglish) {
    test::TempSettings settings;
    struct Case {
        const char* locale;
        bool loaded;
        std::string file, misc, chooseDir, chooseTip, subDirs, close, title;
    };
    const Case cases[] = {
        {"de_DE", true, "&Datei", "&Sonstiges", "Verzeichnis &wählen",
         "Verzeichnis wählen (Ctrl+O)", "&Unterverzeichnisse einschließen", "&Schließen",
         "Trelm Format"},
        {"fr_FR", true, "&Fichier", "&Divers", "&Choisir un dossier", "Choisir un dossier (Ctrl+O)",
         "&Inclure les sous-dossiers", "&Fermer", "Trelm Format"},
        // No translation: the source texts, as designed.
        {"es_ES", false, "&File", "&Misc.", "&Choose Dir.", "Choose Directory (Ctrl+O)",
         "&Include Sub-Directories", "&Close", "Trelm Format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const UserLanguage language(c.locale);
        EXPECT_EQ(language.loaded(), c.loaded);
        MainWindow w;
        EXPECT_EQ(menuTitle(w, 0).toStdString(), c.file);
        EXPECT_EQ(menuTitle(w, 1).toStdString(), c.misc);
        EXPECT_EQ(action(w, "chooseDirAction")->text().toStdString(), c.chooseDir);
        EXPECT_EQ(action(w, "chooseDirAction")->toolTip().toStdString(), c.chooseTip);
        FormatWindow format(&w);
        EXPECT_EQ(part<QCheckBox>(format, "includeSubDirsBox")->text().toStdString(), c.subDirs);
        EXPECT_EQ(part<QPushButton>(format, "closeButton")->text().toStdString(), c.close);
        EXPECT_EQ(format.windowTitle().toStdString(), c.title);
    }
}

TEST(Translation, TotalsTakeThePluralFormOfTheirCount) {
    test::TempSettings settings;
    struct Case {
        const char* locale;
        std::vector<std::string> files;
        std::string totals;
    };
    const Case cases[] = {
        {"de_DE", {"A/x"}, "Gesamt: 1 Verzeichnis\\Gesamt: 1 Datei"},
        {"de_DE", {"A/x", "B/y", "B/z"}, "Gesamt: 2 Verzeichnisse\\Gesamt: 3 Dateien"},
        {"fr_FR", {"A/x"}, "Total\u00a0: 1 dossier\\Total\u00a0: 1 fichier"},
        {"fr_FR", {"A/x", "B/y"}, "Total\u00a0: 2 dossiers\\Total\u00a0: 2 fichiers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totals);
        test::TempDir tree;
        for (const std::string& file : c.files) {
            test::makeDir(tree / file.substr(0, file.find('/')));
            test::writeFile(tree / file, "x");
        }
        const UserLanguage language(c.locale);
        ASSERT_TRUE(language.loaded());
        MainWindow w;
        w.listDirectory(tree.path());
        EXPECT_EQ(test::totalsText(w).toStdString(), c.totals);
    }
}

// The current row's folder on the status bar, each count in its own plural form:
// French takes 0 as one, German does not.
TEST(Translation, FolderTotalsTakeThePluralFormsOfTheirCounts) {
    test::TempSettings settings;
    struct Case {
        const char* locale;
        std::vector<std::string> files, folders;
        std::string text;
    };
    const Case cases[] = {
        {"de_DE", {"x"}, {}, "Ordner: 1 Byte in 1 Datei, 0 Ordner"},
        {"de_DE", {"xy", "zw"}, {"A", "B"}, "Ordner: 4 Bytes in 2 Dateien, 2 Ordner"},
        {"fr_FR", {"x"}, {}, "Dossier\u00a0: 1 octet dans 1 fichier, 0 dossier"},
        {"fr_FR", {"xy", "zw"}, {"A"}, "Dossier\u00a0: 4 octets dans 2 fichiers, 1 dossier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::TempDir tree;
        for (const std::string& file : c.files)
            test::writeFile(tree / file, file);
        for (const std::string& folder : c.folders)
            test::makeDir(tree / folder);
        const UserLanguage language(c.locale);
        ASSERT_TRUE(language.loaded());
        MainWindow w;
        w.listDirectory(tree.path());
        QTableView* list = test::listView(w);
        list->setCurrentIndex(list->model()->index(0, 0));
        EXPECT_EQ(part<QLabel>(w, "folderTotalsLabel")->text().toStdString(), c.text);
    }
}

// The C library's locale and its LANGUAGE, set for one test and put back after.
class LibcLanguage {
public:
    explicit LibcLanguage(const char* language) : before_(std::setlocale(LC_MESSAGES, nullptr)) {
        env_.emplace("LANGUAGE", language);
        // Not "C": the C library ignores LANGUAGE there. A change of locale makes
        // it forget the texts it looked up before, so it goes through "C".
        std::setlocale(LC_MESSAGES, "C");
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    // LANGUAGE goes back first, then the locale goes through "C" again, so the
    // C library forgets the texts it found meanwhile (the test program runs on
    // with other tests in one process under memcheck).
    ~LibcLanguage() {
        env_.reset();
        std::setlocale(LC_MESSAGES, "C");
        std::setlocale(LC_MESSAGES, before_.c_str());
    }

private:
    std::optional<test::ScopedEnv> env_;
    std::string before_;
};

TEST(Translation, ErrorTextIsInTheLanguageOfItsSentence) {
    test::TempSettings settings;
    test::TempDir dir;
    const std::string gone = dir / "gone";
    struct Case {
        const char* language; // of the C library
        const char* locale;   // of the window
        const char* libcSays; // ENOENT, when the C library has its texts
        std::string message;
    };
    const Case cases[] = {
        // No translation for Spanish: an English sentence, with English in it.
        {"es", "es_ES", "No existe el fichero o el directorio",
         "Cannot open " + gone + ": No such file or directory"},
        {"de", "de_DE", "Datei oder Verzeichnis nicht gefunden",
         gone + " kann nicht geöffnet werden: Datei oder Verzeichnis nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const LibcLanguage libc(c.language);
        if (std::strcmp(std::strerror(ENOENT), c.libcSays) != 0)
            GTEST_SKIP() << "the C library has no texts in " << c.language << " (libc-l10n)";
        const UserLanguage language(c.locale);
        test::BoxRecorder boxes;
        DirectoryChooser chooser;
        chooser.show();
        auto* edit = part<QLineEdit>(chooser, "pathEdit");
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(gone));
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text.toStdString(), c.message);
    }
}

} // namespace
} // namespace pellex
