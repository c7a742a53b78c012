// SPDX-License-Identifier: MIT
// Save As and Print when the target fails under them: a full disk, a folder
// removed after the dialog closed, a read-only file. Each gives the program's
// message and leaves nothing half-written.
#include "PrintTestSupport.h"
#include "TestSupport.h"
#include "app/BoxRecorder.h"
#include "app/MainWindow.h"
#include "app/MainWindowSaveAs.h"
#include "dialogs/PrintWindow.h"
#include "output/Export.h"

#include <QFileDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pellex {
namespace {

// Writes past `bytes` fail with EFBIG, as on a disk that is full from there on.
// Unless the signal is left to the program (which must ignore it itself), the
// signal the kernel sends with the failure is ignored here.
class FileSizeLimit {
public:
    FileSizeLimit(rlim_t bytes, bool signalLeftToProgram) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, signalLeftToProgram ? SIG_DFL : SIG_IGN);
        struct rlimit lim = old_;
        lim.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit old_ {};
    void (*oldSignal_)(int) = nullptr;
    bool ok_ = false;
};

// Mode bits count for this thread even when it runs as root: the two
// capabilities that override them are lowered for the object's lifetime.
class ModeBitsCount {
public:
    ModeBitsCount() {
        ::syscall(SYS_capget, &header_, old_);
        __user_cap_data_struct lowered[2] = {old_[0], old_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, lowered);
    }
    ~ModeBitsCount() { ::syscall(SYS_capset, &header_, old_); }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct old_[2] = {};
};

enum class Failure { DiskFull, DevFull, FolderRemoved, ReadOnlyFile };
constexpr Failure kFailures[] = {Failure::DiskFull, Failure::DevFull, Failure::FolderRemoved,
                                 Failure::ReadOnlyFile};
const char* nameOf(Failure f) {
    const char* names[] = {"disk full", "/dev/full", "folder removed", "read-only file"};
    return names[int(f)];
}

constexpr const char* kKeep = "an older file that must survive";

// Sets up one failure for a write to dir/sub/<name>: what exists before the
// dialog, what happens when it closes, and the conditions during the write.
class FailureCase {
public:
    FailureCase(Failure f, const test::TempDir& dir, const std::string& name, rlim_t diskSize,
                bool signalLeftToProgram = false)
        : failure_(f), sub_(dir / "sub"), target_(sub_ + "/" + name), diskSize_(diskSize),
          signalLeftToProgram_(signalLeftToProgram) {
        test::makeDir(sub_);
        if (f == Failure::DevFull)
            ::symlink("/dev/full", target_.c_str());
        if (f == Failure::DiskFull || f == Failure::ReadOnlyFile)
            test::writeFile(target_, kKeep);
        if (f == Failure::ReadOnlyFile)
            ::chmod(target_.c_str(), 0444);
    }
    const std::string& target() const { return target_; }
    // Runs when the dialog has been confirmed, just before the write.
    void afterDialog() {
        if (failure_ == Failure::FolderRemoved)
            test::removeTree(sub_);
        if (failure_ == Failure::DiskFull)
            limit_ = std::make_unique<FileSizeLimit>(diskSize_, signalLeftToProgram_);
        if (failure_ == Failure::ReadOnlyFile)
            modeBits_ = std::make_unique<ModeBitsCount>();
    }
    void end() {
        limit_.reset();
        modeBits_.reset();
    }
    // Skips a case this process cannot set up.
    std::string unusable() const {
        if (failure_ == Failure::DiskFull && limit_ && !limit_->ok())
            return "cannot lower the file size limit";
        if (failure_ == Failure::ReadOnlyFile) {
            int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC); // no O_TRUNC: changes nothing
            if (fd >= 0) {
                ::close(fd);
                return "mode bits do not block this process";
            }
        }
        return {};
    }

private:
    Failure failure_;
    std::string sub_, target_;
    rlim_t diskSize_;
    bool signalLeftToProgram_;
    std::unique_ptr<FileSizeLimit> limit_;
    std::unique_ptr<ModeBitsCount> modeBits_;
};

class OutputFailure : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<MainWindow>();
        // About 3 MB of export: more than one write, so a full disk can cut one.
        test::fillRows(window->search(), 60000);
        Search& o = window->search();
        ASSERT_EQ(writeListingFile(dir / "full.csv", o.rows, o.options, ExportType::Comma),
                  ExportResult::Written);
        full = test::readFile(dir / "full.csv");
        ASSERT_GT(full.size(), size_t(2000000));
    }
    void TearDown() override { window.reset(); }

    test::TempSettings settings;
    test::TempDir dir;
    test::BoxRecorder boxes;
    std::unique_ptr<MainWindow> window;
    std::string full;
};

TEST_F(OutputFailure, SaveAsReportsAndLeavesTheOldFile) {
    for (Failure failure : kFailures) {
        SCOPED_TRACE(nameOf(failure));
        boxes.boxes.clear();
        test::TempDir out;
        // Save As must keep the file size signal from ending the program.
        FailureCase fc(failure, out, "list.csv", 1500000, true);
        std::string skip;
        SaveAsPrompts old = setSaveAsPrompts({[&](QFileDialog& d) {
                                                  d.selectNameFilter(d.nameFilters().at(0));
                                                  d.selectFile(QString::fromStdString(fc.target()));
                                                  fc.afterDialog();
                                                  skip = fc.unusable();
                                                  return skip.empty();
                                              },
                                              [](QWidget*, const QString&) { return true; }});
        window->saveAs();
        fc.end();
        setSaveAsPrompts(old);
        if (!skip.empty()) {
            ADD_FAILURE() << "not tried: " << skip;
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_TRUE(window->findChild<QWidget*>("saveAsButton")->isEnabled());
        if (failure == Failure::DevFull) {
            // Refused before a write: a device is not a file to save to.
            EXPECT_EQ(boxes.boxes[0].caption, "Save As");
            EXPECT_EQ(boxes.boxes[0].text.toStdString(),
                      fc.target() + "\nThis is not a regular file.\nChoose another name and try "
                                    "again.");
            continue;
        }
        EXPECT_EQ(boxes.boxes[0].caption, "Failure");
        EXPECT_EQ(boxes.boxes[0].text, "Could not write file");
        // The old file as it was, or none; no temporary left beside it.
        EXPECT_EQ(test::readFile(fc.target()), failure == Failure::FolderRemoved ? "" : kKeep);
        if (failure != Failure::FolderRemoved) {
            EXPECT_EQ(test::listDir(out / "sub"), std::vector<std::string>{"list.csv"});
        }
    }
}

TEST_F(OutputFailure, PrintReportsAndKeepsTheOldFile) {
    for (Failure failure : kFailures) {
        SCOPED_TRACE(nameOf(failure));
        boxes.boxes.clear();
        test::TempDir out;
        FailureCase fc(failure, out, "list.pdf", 20000);
        Search rows;
        test::fillRows(rows, 1000); // about 20 pages
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        test::setUpPdfPrinter(*printer, fc.target());
        PrintWindow print(nullptr, rows, "/data/", std::move(printer));
        auto* printButton = print.findChild<QPushButton*>("printButton");
        ASSERT_NE(printButton, nullptr);
        auto saved = PrintWindow::printDialogRunner();
        PrintWindow::printDialogRunner() = [&](QPrinter&, QWidget*) {
            fc.afterDialog();
            return true;
        };
        printButton->click();
        std::string skip = fc.unusable();
        fc.end();
        PrintWindow::printDialogRunner() = saved;
        if (!skip.empty()) {
            ADD_FAILURE() << "not tried: " << skip;
            continue;
        }
        std::vector<std::string> texts;
        for (const auto& b : boxes.boxes)
            texts.push_back((b.caption + ": " + b.text).toStdString());
        // Said as the system says it; a size limit cuts a write short without a reason.
        const char* reasons[] = {"the file could not be written", "No space left on device",
                                 "No such file or directory", "Permission denied"};
        EXPECT_EQ(texts, std::vector<std::string>{std::string("Failure: Could not print: ") +
                                                  reasons[int(failure)]});
        if (failure == Failure::ReadOnlyFile || failure == Failure::DiskFull) {
            EXPECT_EQ(test::readFile(fc.target()), kKeep);
            EXPECT_EQ(test::listDir(out / "sub"), std::vector<std::string>{"list.pdf"});
        }
        EXPECT_TRUE(printButton->isEnabled());
    }
}

} // namespace
} // namespace pellex
