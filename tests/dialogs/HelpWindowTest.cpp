// SPDX-License-Identifier: MIT
#include "dialogs/HelpWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "controls/UiDriver.h"
#include "platform/InstallDir.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cctype>
#include <gtest/gtest.h>

#include <sstream>

namespace pellex {
namespace {

// Loads help topics into a help window and compares what its text box shows with literal strings
// or with the file on disk. Tests that need known content build temporary folders and pass them to
// loadHelpFileFrom, while loadHelpFile is used for the installed texts. In the cases here topic 0
// picks DirectoryHelp.txt, and 1, 7 and -1 pick PrintHelp.txt. The last test goes through the main
// window instead.
QPlainTextEdit* Text(const HelpWindow& help) {
    return test::part<QPlainTextEdit>(help, "helpText");
}

// The text box joins its paragraphs with a bare "\n", so a file with CRLF line ends has to be
// folded before the two can be compared.
QString FileText(const std::string& path) {
    return QString::fromStdString(test::readFile(path)).replace("\r\n", "\n");
}

TEST(HelpWindow, MissingHelpFileShowsItsMessage) {
    test::TempDir empty;
    test::TempDir unreadable; // the help "files" are folders
    test::makeDir(unreadable / "DirectoryHelp.txt");
    test::makeDir(unreadable / "PrintHelp.txt");
    const struct {
        int topic;
        const char* text;
    } cases[] = {
        // A blank after the directory text's full stop, none after the print text's.
        {0, "Help file, DirectoryHelp.txt, could not be found. Reinstall program again"},
        {1, "Help file, PrintHelp.txt, could not be found.Reinstall program again"},
        {7, "Help file, PrintHelp.txt, could not be found.Reinstall program again"},
        {-1, "Help file, PrintHelp.txt, could not be found.Reinstall program again"},
    };
    for (const std::string& folder : {empty.path(), unreadable.path()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(folder + " topic " + std::to_string(c.topic));
            HelpWindow help;
            // Text already in the box shows that the message replaces it; a message added after
            // "before" would fail the comparison.
            Text(help)->setPlainText("before");
            help.loadHelpFileFrom(c.topic, folder);
            EXPECT_EQ(Text(help)->toPlainText().toStdString(), c.text);
        }
    }
}

TEST(HelpWindow, LoadsTheFileOfTheTopicLineByLine) {
    test::TempDir folder;
    test::writeFile(folder / "DirectoryHelp.txt", "Listing\r\n\r\n  a \xc3\xa9t\xc3\xa9 line\r\n");
    test::writeFile(folder / "PrintHelp.txt", "Printing\nsecond line");
    const struct {
        int topic;
        QString text;
        int lines;
    } cases[] = {
        {0, QString::fromUtf8("Listing\n\n  a \xc3\xa9t\xc3\xa9 line\n"), 4},
        {1, "Printing\nsecond line", 2},
        {7, "Printing\nsecond line", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        HelpWindow help;
        help.loadHelpFileFrom(c.topic, folder.path());
        EXPECT_EQ(Text(help)->toPlainText().toStdString(), c.text.toStdString());
        // The final line end opens one more, empty block: "Listing", the blank line, the accented
        // line and that empty one make 4. PrintHelp.txt has no final line end, so its two lines
        // stay 2.
        EXPECT_EQ(Text(help)->blockCount(), c.lines);
    }
}

TEST(HelpWindow, TypedTextIsNeverSaved) {
    test::TempDir folder;
    test::writeFile(folder / "DirectoryHelp.txt", "Listing\n");
    {
        HelpWindow help;
        help.loadHelpFileFrom(0, folder.path());
        // The box takes typing, so what the last check proves is that neither OK nor closing the
        // window writes it back.
        EXPECT_FALSE(Text(help)->isReadOnly());
        Text(help)->insertPlainText("typed");
        help.show();
        test::part<QPushButton>(help, "okButton")->click();
        EXPECT_FALSE(help.isVisible());
    }
    // Read after the inner block has destroyed the window, so that a write on destruction would
    // show as well.
    EXPECT_EQ(test::readFile(folder / "DirectoryHelp.txt"), "Listing\n");
}

TEST(HelpWindow, InstalledHelpTextsLoadAsParagraphs) {
    for (int topic : {0, 1}) {
        SCOPED_TRACE(topic);
        const std::string path = dataFile(HelpWindow::helpFileName(topic));
        HelpWindow help;
        help.loadHelpFile(topic);
        // Stops here when the installed file was not found, before its paragraphs are looked at.
        ASSERT_NE(Text(help)->toPlainText(), HelpWindow::missingHelpText(topic));
        EXPECT_EQ(Text(help)->toPlainText(), FileText(path));
        // One line per paragraph, list item or heading, so the box alone wraps:
        // a line that goes on with the one before would start in lower case or
        // with the indent of a list item's second line.
        std::istringstream lines(test::readFile(path));
        for (std::string line; std::getline(lines, line);) {
            // The cast matters for UTF-8 text: islower is undefined for a negative char, which
            // bytes from 0x80 up are where char is signed.
            EXPECT_FALSE(!line.empty() && std::islower(static_cast<unsigned char>(line[0])))
                << line;
            // Fails lines indented by two or three blanks; four or more pass.
            EXPECT_FALSE(line.starts_with("  ") && !line.starts_with("    ")) << line;
        }
    }
}

TEST(HelpWindow, MainWindowHelpAlwaysShowsTheDirectoryHelp) {
    test::TempSettings settings;
    MainWindow main;
    QString text;
    QObject* owner = nullptr;
    ASSERT_TRUE(test::WhenModalShows([&] { main.showHelp(); }, &main,
                                     [&](QWidget& modal) {
                                         auto* help = qobject_cast<HelpWindow*>(&modal);
                                         ASSERT_NE(help, nullptr);
                                         // Text and parent are taken out here because the window
                                         // no longer exists after showHelp returns.
                                         text = Text(*help)->toPlainText();
                                         owner = help->parent();
                                     }));
    EXPECT_EQ(text, FileText(dataFile("DirectoryHelp.txt")));
    EXPECT_EQ(owner, &main);
    // The window is gone once the command returns.
    EXPECT_TRUE(main.findChildren<HelpWindow*>().isEmpty());
}

} // namespace
} // namespace pellex
