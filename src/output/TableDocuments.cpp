// SPDX-License-Identifier: MIT
#include "output/TableDocuments.h"

#include "platform/OutputFile.h"
#include "search/FieldKeys.h"
#include "search/Utf8.h"

#include <charconv>
#include <utility>

namespace pellex {

namespace {

// Turns a stream of listing rows into a Markdown or HTML document. writeDocumentFile makes the
// writer for the chosen type on an open file and hands it to writeRowsTo. For each row appendRow
// decides which parts of the document end or begin, tracking this in started_ and inTable_, and
// calls the virtual methods that write them in the format's syntax; appendEnd must follow the last
// row to close what is open. Listing text passes through appendMarkdownText or appendHtmlText,
// which neutralise markup and make control characters and bad bytes visible.
constexpr std::string_view kReplacement = "\xef\xbf\xbd"; // U+FFFD

// A C0 control or DEL as its picture, U+2400 to U+2421: the character stays
// visible, and a line break cannot end a table row.
void appendControlPicture(std::string& out, char32_t cp) {
    // Takes only C0 controls and DEL, which keeps the last byte a valid UTF-8 continuation. A line
    // feed, 0x0a, gives e2 90 8a, which is U+240A; DEL maps to 0x21 and gives e2 90 a1, U+2421.
    const unsigned picture = cp == 0x7f ? 0x21 : unsigned(cp);
    out += "\xe2\x90";
    out += char(0x80 + picture);
}

// Calls each(at, cp, bytes) for every character of text, at its offset; a byte
// that is not UTF-8 comes as one U+FFFD.
template <class Each> void forEachCharacter(std::string_view text, Each&& each) {
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t len = decodeUtf8(text, i, cp);
        // A length of 0 means no character could be decoded here. Skipping a single byte
        // guarantees progress and picks up again at the next good character; two stray bytes give
        // two replacement characters.
        if (len == 0) {
            each(i, char32_t(0xfffd), kReplacement);
            ++i;
            continue;
        }
        each(i, cp, text.substr(i, len));
        i += len;
    }
}

void appendNumber(std::string& out, uint64_t n) {
    // The largest 64-bit number has 20 digits, so to_chars cannot run out of room. It writes no
    // terminator, hence the append up to the end it returns.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// ---- Markdown ----

void appendMarkdownText(std::string& out, std::string_view text) {
    static constexpr std::string_view kMarkup = "\\`*_[]<>|~&#$";
    // A cell or heading loses the spaces at its ends; an entity keeps them.
    const size_t lead = std::min(text.find_first_not_of(' '), text.size());
    // lead and trail bound the text between the outer spaces. For "  a " they are 2 and 3, so the
    // spaces at 0, 1 and 3 become entities. In a text of spaces alone both searches find nothing,
    // lead and trail equal the size, and every space is written as an entity.
    const size_t last = text.find_last_not_of(' ');
    const size_t trail = last == std::string_view::npos ? text.size() : last + 1;
    forEachCharacter(text, [&](size_t at, char32_t cp, std::string_view bytes) {
        if (cp == ' ' && (at < lead || at >= trail)) {
            // An "&" in the text itself is escaped below, so a name that literally holds "&#32;"
            // is not mistaken for this entity.
            out += "&#32;";
        } else if (cp < 0x20 || cp == 0x7f) {
            appendControlPicture(out, cp);
        } else {
            // The test for ASCII must come first because the cast to char drops the upper bits:
            // U+0124 would become 0x24, the dollar sign, and get a stray backslash.
            if (cp < 0x80 && kMarkup.find(char(cp)) != std::string_view::npos)
                out += '\\';
            out += bytes;
        }
    });
}

// ---- HTML ----

void appendHtmlText(std::string& out, std::string_view text) {
    // Works on whole decoded characters, so ordinary text beyond ASCII passes through with its
    // bytes unchanged. Spaces need no entity here, as the style sheet keeps them in table cells.
    forEachCharacter(text, [&](size_t, char32_t cp, std::string_view bytes) {
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Tabs and line breaks count as controls too and show as pictures, so a name never
            // breaks over lines. U+0080 to U+009F are valid UTF-8 but still become U+FFFD.
            if (cp < 0x20 || cp == 0x7f)
                appendControlPicture(out, cp);
            else if (cp >= 0x80 && cp <= 0x9f)
                out += kReplacement;
            else
                out += bytes;
        }
    });
}

// Rows sort by a click on their column's title: by data-v where a cell has one
// (sizes and times), else by text. Written without "<" so no reader mistakes it
// for markup.
constexpr std::string_view kSortScript = R"JS(<script>
document.querySelectorAll("th").forEach(function (th) {
  th.addEventListener("click", function () {
    var table = th.closest("table"), body = table.tBodies[0], i = th.cellIndex;
    var up = th.getAttribute("aria-sort") !== "ascending";
    table.querySelectorAll("th").forEach(function (h) { h.removeAttribute("aria-sort"); });
    th.setAttribute("aria-sort", up ? "ascending" : "descending");
    var key = function (row) {
      var cell = row.cells[i], v = cell ? cell.getAttribute("data-v") : null;
      return v === null ? (cell ? cell.textContent : "") : Number(v);
    };
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = key(a), y = key(b);
      var d = typeof x === "number" && typeof y === "number"
        ? x - y : String(x).localeCompare(String(y));
      return up ? d : -d;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  });
});
</script>
)JS";

// "white-space: pre" keeps runs of spaces in cells as they are. The aria-sort rules draw the arrow
// from the attribute the script sets, and class n is what the writer puts on right-aligned cells.
// As a raw string, it passes the backslashes on to CSS.
constexpr std::string_view kStyle = R"CSS(<style>
body { font-family: sans-serif; }
table { border-collapse: collapse; margin-bottom: 1.5em; }
th, td { padding: 1px 0.6em; text-align: left; white-space: pre; }
th { background: #e8e8e8; cursor: pointer; }
th[aria-sort=ascending]::after { content: " \25B2"; }
th[aria-sort=descending]::after { content: " \25BC"; }
tbody tr:nth-child(even) { background: #f4f4f4; }
.n { text-align: right; }
tfoot td { font-weight: bold; }
</style>
)CSS";

// Chooses which sort key HtmlWriter::appendTableRow computes for a cell.
bool isTime(Column c) {
    return c == Column::Created || c == Column::Access || c == Column::Written;
}

} // namespace

std::string_view documentExtension(DocumentType type) {
    return type == DocumentType::Html ? ".html" : ".md";
}

TableDocumentWriter::TableDocumentWriter(int fd, const FormatOptions& flags,
                                         std::vector<Column> columns, std::string title)
    : LineWriter(fd), flags_(flags), columns_(std::move(columns)), title_(std::move(title)) {}

void TableDocumentWriter::appendRow(std::string& out, const ListingRow& texts,
                                    const RowFacts& facts) {
    // The title is written with the first row, or by appendEnd when there are no rows.
    if (!started_) {
        appendStart(out);
        started_ = true;
    }
    // Both kinds stand outside tables, so an open table is closed first. Neither opens one: a
    // heading followed directly by another heading leaves just the two headings.
    if (facts.kind == RowKind::Directory || facts.kind == RowKind::FolderTotal) {
        if (inTable_)
            appendTableEnd(out);
        inTable_ = false;
        if (facts.kind == RowKind::Directory)
            appendHeading(out, texts.path);
        else
            appendFolderTotal(out, texts.path, texts.written);
        return;
    }
    // A heading's table opens with its first row, so a heading alone has none.
    if (!inTable_) {
        appendTableStart(out);
        inTable_ = true;
    }
    // A sub-total leaves inTable_ set; the table is closed by the next heading or folder total, or
    // by appendEnd. One that comes with no table open gets a table of its own.
    if (facts.kind == RowKind::SubTotal)
        appendTotalRow(out, texts.path);
    else
        appendTableRow(out, texts);
}

// A listing without rows still gives a complete document with its title.
void TableDocumentWriter::appendEnd(std::string& out) {
    if (!started_) {
        appendStart(out);
        started_ = true;
    }
    if (inTable_)
        appendTableEnd(out);
    inTable_ = false;
    appendDocumentEnd(out);
}

void MarkdownWriter::appendStart(std::string& out) {
    out += "# ";
    appendMarkdownText(out, title_);
    out += '\n';
}

// The leading line break leaves a blank line, which ends a table written before.
void MarkdownWriter::appendHeading(std::string& out, std::string_view path) {
    out += "\n## ";
    appendMarkdownText(out, path);
    out += '\n';
}

void MarkdownWriter::appendTableStart(std::string& out) {
    out += "\n|";
    for (Column c : columns_) {
        out += ' ';
        appendMarkdownText(out, title(columnDescriptor(c)));
        out += " |";
    }
    out += "\n|";
    // The delimiter row makes the lines a table and needs as many cells as the title row. A text
    // column followed by a size column gives "| --- | ---: |".
    for (Column c : columns_)
        out += rightAligned(c) ? " ---: |" : " --- |";
    out += '\n';
}

// Empty fields still get a cell, so later values stay under their titles. A "|" inside a value is
// escaped and cannot split it.
void MarkdownWriter::appendTableRow(std::string& out, const ListingRow& row) {
    out += '|';
    for (Column c : columns_) {
        out += ' ';
        appendMarkdownText(out, row.field(c));
        out += " |";
    }
    out += '\n';
}

void MarkdownWriter::appendTotalRow(std::string& out, std::string_view text) {
    // In the first cell, the others empty: a row has the title's cells.
    out += "| **";
    appendMarkdownText(out, text);
    out += "** |";
    // Starts at 1 because the text has filled the first cell: with three columns, two empty cells
    // follow.
    for (size_t i = 1; i < columns_.size(); ++i)
        out += "  |";
    out += '\n';
}

// Nothing to write: a pipe table has no closing mark, and the heading or folder total that may
// follow begins with a blank line.
void MarkdownWriter::appendTableEnd(std::string&) {}

void MarkdownWriter::appendFolderTotal(std::string& out, std::string_view text,
                                       std::string_view written) {
    out += "\n**";
    appendMarkdownText(out, text);
    out += "**";
    // The parenthesis is left out when there is no write time, rather than showing a label without
    // a value.
    if (!written.empty()) {
        out += " (";
        appendMarkdownText(out, columnDescriptor(Column::Written).exportTitle);
        out += ": ";
        appendMarkdownText(out, written);
        out += ')';
    }
    out += '\n';
}

void HtmlWriter::appendStart(std::string& out) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    appendHtmlText(out, title_);
    out += "</title>\n";
    out += kStyle;
    out += "</head>\n<body>\n<h1>";
    appendHtmlText(out, title_);
    out += "</h1>\n";
}

void HtmlWriter::appendHeading(std::string& out, std::string_view path) {
    out += "<h2>";
    appendHtmlText(out, path);
    out += "</h2>\n";
}

// Leaves the table body open for the rows; appendTotalRow or appendTableEnd closes it. inFooter_
// is cleared to match.
void HtmlWriter::appendTableStart(std::string& out) {
    out += "<table>\n<thead><tr>";
    for (Column c : columns_) {
        out += rightAligned(c) ? "<th class=\"n\">" : "<th>";
        appendHtmlText(out, title(columnDescriptor(c)));
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
    inFooter_ = false;
}

void HtmlWriter::appendTableRow(std::string& out, const ListingRow& row) {
    // A row after a sub-total cannot go into the footer, so the footer is closed and another body
    // opened.
    if (inFooter_) {
        out += "</tfoot>\n<tbody>\n";
        inFooter_ = false;
    }
    out += "<tr>";
    for (Column c : columns_) {
        const std::string_view text = row.field(c);
        // The value a click on the title sorts by, where the text is not it: a
        // size, or a time in the designed form (an ISO time sorts as its text).
        const uint64_t key = isTime(c) ? timeSortKey(text) : sizeSortKey(text);
        out += rightAligned(c) ? "<td class=\"n\"" : "<td";
        // An empty cell gets no key. A time whose key is 0 gets none either, so the script falls
        // back to its text, whereas a size of 0 is a real value and is written as data-v="0". The
        // start tag is still open here and is closed after this block.
        if (!text.empty() && ((isTime(c) && key != 0) || rightAligned(c))) {
            out += " data-v=\"";
            appendNumber(out, key);
            out += '"';
        }
        out += '>';
        appendHtmlText(out, text);
        out += "</td>";
    }
    out += "</tr>\n";
}

void HtmlWriter::appendTotalRow(std::string& out, std::string_view text) {
    // Opens the footer only once, so sub-totals that follow each other share it.
    if (!inFooter_) {
        out += "</tbody>\n<tfoot>\n";
        inFooter_ = true;
    }
    // One cell spans all columns, so the text is not squeezed into the width of the first.
    out += "<tr><td colspan=\"";
    appendNumber(out, columns_.size());
    out += "\">";
    appendHtmlText(out, text);
    out += "</td></tr>\n";
}

// Exactly one of body and footer is open at this point, and inFooter_ says which to close.
void HtmlWriter::appendTableEnd(std::string& out) {
    out += inFooter_ ? "</tfoot>\n</table>\n" : "</tbody>\n</table>\n";
    inFooter_ = false;
}

// appendRow has closed the table by now, so the paragraph stands directly in the page body.
void HtmlWriter::appendFolderTotal(std::string& out, std::string_view text,
                                   std::string_view written) {
    out += "<p class=\"total\"><b>";
    appendHtmlText(out, text);
    out += "</b>";
    if (!written.empty()) {
        out += " (";
        appendHtmlText(out, columnDescriptor(Column::Written).exportTitle);
        out += ": ";
        appendHtmlText(out, written);
        out += ')';
    }
    out += "</p>\n";
}

// The script comes after the last table because it runs as soon as it is read and attaches its
// click handlers to the titles present by then.
void HtmlWriter::appendDocumentEnd(std::string& out) {
    out += kSortScript;
    out += "</body>\n</html>\n";
}

std::unique_ptr<TableDocumentWriter> makeDocumentWriter(DocumentType type, int fd,
                                                        const FormatOptions& flags,
                                                        std::vector<Column> columns,
                                                        std::string title) {
    if (type == DocumentType::Html)
        return std::make_unique<HtmlWriter>(fd, flags, std::move(columns), std::move(title));
    return std::make_unique<MarkdownWriter>(fd, flags, std::move(columns), std::move(title));
}

ExportResult writeDocumentFile(const std::string& fileName, const ListingView& rows,
                               const FormatOptions& flags, const std::vector<Column>& columns,
                               DocumentType type, const std::string& title,
                               const std::function<SearchStatus*()>& onOpened) {
    // The writer takes its own copies of the flags, columns and title, and lives only for this
    // call on the descriptor that writeOutputFile supplies. The result of writing the rows goes
    // back through writeOutputFile to the caller.
    return writeOutputFile(fileName, onOpened, [&](int fd, SearchStatus* status) {
        const auto writer = makeDocumentWriter(type, fd, flags, columns, title);
        return writeRowsTo(*writer, rows, false, status);
    });
}

} // namespace pellex
