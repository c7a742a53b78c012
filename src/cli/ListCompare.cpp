// SPDX-License-Identifier: MIT
// pellex-list --compare and --verify: the old side read whole from its file
// into a compact archive, the new side streamed past it from a walk or a file.
#include "cli/ListCompare.h"

#include "cli/CliStatus.h"
#include "inventory/ChangeWriters.h"
#include "inventory/ChecksumList.h"
#include "inventory/CompareWalk.h"
#include "inventory/InventoryCompare.h"
#include "inventory/SnapshotReader.h"
#include "platform/OutputFile.h"
#include "search/DigestStage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace pellex {

namespace {

// What a run shares: standard error, the signals and the output.
class CompareRun {
public:
    // Takes quiet from the parameter, not from o_: members are set in the order they are declared,
    // and status comes before o_. The options must outlive the run.
    explicit CompareRun(const ListOptions& o) : status(o.quiet), o_(o) {}

    // Opens the output for the changes; false (said) when it cannot be.
    bool openOutput(const FormatOptions& oldOptions, const FormatOptions& newOptions) {
        int fd = STDOUT_FILENO;
        if (!o_.output.empty()) {
            fd = file_.open(o_.output, OutputFile::NonRegular::Stream) == OutputFile::Opened::Ok
                     ? file_.fd()
                     : -1;
            // The reason is read from errno at once, before another call can change it.
            if (fd < 0) {
                writeFailed(std::strerror(errno));
                return false;
            }
        }
        if (o_.format == ListFormat::Json) {
            auto json = std::make_unique<ChangeJsonWriter>(fd, oldOptions, newOptions);
            // Taken before the move, which leaves json empty. The object itself stays where it is,
            // owned by writer_, so sink is good for as long as the run.
            sink = json.get();
            writer_ = std::move(json);
        } else {
            auto text =
                std::make_unique<ChangeTextWriter>(fd, oldOptions, o_.exportType(), o_.isoTimes);
            sink = text.get();
            writer_ = std::move(text);
        }
        // Ties the walk to the writer, so that it does not go on once the output has failed; end()
        // unties it.
        status.stopOnFailureOf(writer_.get());
        return true;
    }

    // The damaged or unreadable file's message; the status for it.
    int unreadable(const std::string& error) {
        // Callers return this status directly and pass by end(), so no counts are printed and the
        // output is not committed.
        status.say(escapeControls(error));
        return 2;
    }

    // Walks the roots into the comparison; false when memory ran out.
    bool walk(const std::vector<std::string>& roots, const FormatOptions& options,
              InventoryCompare& compare) {
        Search engine(options);
        engine.limits = o_.limits;
        // The engine hands its rows straight to this side, which feeds the comparison, so the new
        // listing is not collected here first.
        CompareWalkSide side(compare, walkFacts(options));
        engine.sink = &side;
        engine.status = &status;
        for (size_t i = 0; i < roots.size(); ++i) {
            // Each root is announced by its position and the length of its path, such as 0 and 5
            // for /srv/, before its rows arrive.
            side.startRoot(i, roots[i].size());
            if (options.includeSubDirs)
                engine.searchTree(roots[i]);
            else
                engine.searchOneLevel(roots[i]);
            // The engine reports lost memory by a flag, not an exception. Setting trouble makes
            // the callers skip finish() and end() return 2. A cancel only leaves the loop and
            // still returns true.
            if (engine.stoppedForMemory) {
                status.say("out of memory while comparing");
                trouble = true;
                return false;
            }
            if (status.cancelRequested())
                break;
        }
        engine.status = nullptr;
        status.setCaption({});
        return true;
    }

    // Writes out what is left, the counts unless quiet, and gives the exit status.
    int end(const InventoryCompare& compare) {
        // From here on the writer is flushed and its result checked directly.
        status.stopOnFailureOf(nullptr);
        if (writer_) {
            bool written = writer_->flush();
            // Saved at once, since discarding or committing the file may change errno. Only a
            // named output is committed, and only after a good flush, so a failed write does not
            // replace it with a partial one.
            int err = errno;
            if (!written)
                file_.discard();
            else if (!o_.output.empty() && !file_.commit()) {
                written = false;
                err = errno;
            }
            if (!written)
                writeFailed(std::strerror(err ? err : EIO));
        }
        const InventoryCompare::Counts& n = compare.counts();
        if (!o_.quiet) {
            status.clearLine();
            std::fprintf(stderr,
                         "%zu added, %zu removed, %zu modified, %zu moved, %zu attributes only\n",
                         n.added, n.removed, n.modified, n.moved, n.attributes);
        }
        // The order sets the precedence, and a failed write above has already set trouble. Three
        // modified files and one unreadable one give 2, not 1; after Ctrl+C it is 130 whatever
        // else happened.
        if (interruptRequested())
            return 130;
        if (trouble || status.failures > 0)
            return 2;
        return n.total() > 0 ? 1 : 0;
    }

    CliStatus status;
    RunSignals signals;
    // Null until openOutput() succeeds, so a comparison may be built on it only after that.
    ChangeSink* sink = nullptr;
    // Set by a failed write or lost memory. It keeps the callers from finish() and turns the exit
    // status into 2.
    bool trouble = false;

private:
    void writeFailed(const std::string& reason) {
        status.say((o_.output.empty() ? std::string("cannot write standard output")
                                      : "cannot write '" + escapeControls(o_.output) + "'") +
                   ": " + reason);
        trouble = true;
    }

    // The writer is declared after the file and so destroyed before it, while the descriptor it
    // was given still has its owner.
    const ListOptions& o_;
    OutputFile file_;
    std::unique_ptr<LineWriter> writer_;
};

// Reads every row of an opened snapshot into the comparison's old side.
bool readOld(SnapshotReader& reader, InventoryCompare& compare) {
    // next() returns false both at the end and at damage, so error() has to be asked before the
    // rows count as complete. The index is built once, after the last row.
    InventoryRow row;
    while (reader.next(row))
        compare.addOld(row);
    if (!reader.error().empty())
        return false;
    compare.indexOld();
    return true;
}

int compareSnapshots(const ListOptions& o) {
    CompareRun run(o);
    SnapshotReader old;
    if (!old.open(o.compare))
        return run.unreadable(old.error());
    // The new side: a second snapshot, or the directories given, else the old one's own.
    std::unique_ptr<SnapshotReader> second;
    std::vector<std::string> roots;
    for (const std::string& operand : o.compareWith) {
        struct stat st;
        // stat follows links, so a link to a snapshot counts as one. Anything else, even a path
        // that does not exist, is taken for a directory and left to the walk.
        if (::stat(operand.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // Tested on the total count, so a snapshot mixed with other operands is refused
            // wherever it stands in the list.
            if (o.compareWith.size() > 1)
                return usageError("a second snapshot '" + operand + "' is compared alone");
            second = std::make_unique<SnapshotReader>();
            if (!second->open(operand))
                return run.unreadable(second->error());
        } else {
            // Roots end in one slash: /srv becomes /srv/. An operand must not be empty, as back()
            // needs a character.
            roots.push_back(operand.back() == '/' ? operand : operand + '/');
        }
    }
    // A walk uses the old snapshot's own options, so both sides are listed alike; a second
    // snapshot brings the options it was made with.
    const FormatOptions oldOptions = old.header().options;
    const FormatOptions newOptions = second ? second->header().options : oldOptions;
    if (!run.openOutput(oldOptions, newOptions))
        return 2;
    InventoryCompare compare(oldOptions.checksum, newOptions.checksum,
                             InventoryCompare::Mode::Everything, *run.sink);
    try {
        if (!readOld(old, compare))
            return run.unreadable(old.error());
        // The counts come from the headers, so they are compared only when both snapshots have
        // one.
        if (second && old.header().roots.size() != second->header().roots.size() &&
            old.hasHeader() && second->hasHeader())
            return usageError("the snapshots list " + std::to_string(old.header().roots.size()) +
                              " and " + std::to_string(second->header().roots.size()) +
                              " directories");
        // Given directories stand in for the snapshot's roots, so the numbers must agree: one
        // directory against a snapshot of two is refused. With none given, the snapshot's own
        // roots are used below.
        if (!second && !roots.empty() && roots.size() != old.header().roots.size())
            return usageError("the snapshot lists " + std::to_string(old.header().roots.size()) +
                              " directories; give as many to compare with it");
        if (second) {
            InventoryRow row;
            while (!run.status.cancelRequested() && second->next(row))
                compare.addNew(row);
            if (!second->error().empty())
                return run.unreadable(second->error());
        } else {
            if (roots.empty())
                roots = walkableRoots(old.header());
            // The result can be ignored: a walk that ran out of memory has set trouble, which the
            // test below reads.
            run.walk(roots, oldOptions, compare);
        }
        // Only a complete new side may be finished. After an interrupted one, old rows that were
        // simply not reached yet would pass for removed files.
        if (!interruptRequested() && !run.trouble)
            compare.finish();
    } catch (const std::bad_alloc&) {
        // end() still runs after this, so the changes found so far are written, with status 2.
        run.status.say("out of memory while comparing");
        run.trouble = true;
    }
    return run.end(compare);
}

// Every file of the snapshot read again, and its roots walked for new ones.
int verifySnapshot(const ListOptions& o) {
    CompareRun run(o);
    SnapshotReader old;
    if (!old.open(o.verify))
        return run.unreadable(old.error());
    const FormatOptions options = old.header().options;
    // Refused before the output is opened, so a snapshot that cannot be verified leaves an
    // existing output file alone.
    if (options.checksum == DigestKind::None)
        return run.unreadable("'" + o.verify +
                              "' holds no checksums to verify; list with --checksum");
    if (!run.openOutput(options, options))
        return 2;
    // Both sides use the same checksum kind, because the walk runs with the snapshot's options.
    // Mode::Content replaces the Mode::Everything of a plain compare.
    InventoryCompare compare(options.checksum, options.checksum, InventoryCompare::Mode::Content,
                             *run.sink);
    try {
        if (!readOld(old, compare))
            return run.unreadable(old.error());
        run.walk(walkableRoots(old.header()), options, compare);
        if (!interruptRequested() && !run.trouble)
            compare.finish();
    } catch (const std::bad_alloc&) {
        run.status.say("out of memory while verifying");
        run.trouble = true;
    }
    return run.end(compare);
}

// Every file the checksum lines name read again, by a thread per core; a file
// that is not there is missing, one that cannot be read is trouble.
int verifyChecksumList(const ListOptions& o) {
    // The list is read twice: first as the old side, then again as the work list of files to open.
    // It must therefore be a file that can be read from the start again.
    CompareRun run(o);
    ChecksumListReader list;
    if (!list.open(o.verify))
        return run.unreadable(list.error());
    // The rows show their path and checksum alone.
    FormatOptions options;
    // The flags are cleared through the table of member pointers, whatever their defaults, and the
    // path is then switched on alone.
    for (const FormatFlagInfo& f : kFormatFlags)
        options.*f.flag = false;
    options.showFullPath = true;
    InventoryRow row;
    // The algorithm is known from the first line.
    const bool any = list.next(row);
    if (!list.error().empty())
        return run.unreadable(list.error());
    // An empty list has no first line to tell the algorithm, so SHA-256 fills in to let the
    // comparison be built.
    options.checksum = any ? list.kind() : DigestKind::Sha256;
    if (!run.openOutput(options, options))
        return 2;
    InventoryCompare compare(options.checksum, options.checksum, InventoryCompare::Mode::Content,
                             *run.sink);
    try {
        if (any) {
            // The first row was already taken to learn the algorithm, so it is added before the
            // loop reads on.
            compare.addOld(row);
            while (list.next(row))
                compare.addOld(row);
            if (!list.error().empty())
                return run.unreadable(list.error());
        }
        compare.indexOld();
        ChecksumListReader again;
        if (!again.open(o.verify))
            return run.unreadable(again.error());
        CompareWalkSide side(compare, 0);
        // Rows pass through this stage for their checksums and then reach side, and from there the
        // comparison.
        DigestStage digests(options.checksum, side, &run.status);
        while (!run.status.cancelRequested() && again.next(row)) {
            const std::string path(row.path);
            struct stat st;
            const bool found = ::stat(path.c_str(), &st) == 0;
            // No new row is sent for a missing file, so its old row stays unmatched for finish()
            // to report. ENOTDIR belongs here too: a folder on the path is now something else.
            if (!found && (errno == ENOENT || errno == ENOTDIR))
                continue;
            if (!found || !S_ISREG(st.st_mode)) {
                // errno is still the one stat left. Where stat worked but the path is no regular
                // file, EISDIR stands for every such kind.
                run.status.checksumFailed(path, found ? EISDIR : errno, false);
                // Neither missing nor changed: it stays out of the records.
                row.facts = 0;
                // Goes to side directly, past the digest stage, as there is nothing to read.
                side.row(ListingRow{},
                         RowFacts{RowKind::File, row.path, row.entry.Name, &row.entry, 0, {}});
                continue;
            }
            // Size and mode come from the file as it is now; only the name is taken from the list.
            DirEntry e;
            e.Name = row.entry.Name;
            e.Mode = st.st_mode;
            e.Size = uint64_t(st.st_size);
            digests.row(ListingRow{}, RowFacts{RowKind::File, row.path, e.Name, &e, 0, {}});
        }
        // Files may still be in the hands of the digest threads, so this has to come before
        // compare.finish(), or their rows would be missing from the new side.
        digests.finish();
        if (!again.error().empty())
            return run.unreadable(again.error());
        if (!interruptRequested() && !run.trouble)
            compare.finish();
    } catch (const std::bad_alloc&) {
        run.status.say("out of memory while verifying");
        run.trouble = true;
    }
    return run.end(compare);
}

} // namespace

int runCompare(const ListOptions& o) {
    return compareSnapshots(o);
}

int runVerify(const ListOptions& o) {
    // The file's content type picks the reader; whatever does not look like a snapshot is read as
    // checksum lines, whose reader then reports what it cannot parse.
    return looksLikeSnapshot(o.verify) ? verifySnapshot(o) : verifyChecksumList(o);
}

} // namespace pellex
