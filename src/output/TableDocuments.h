// SPDX-License-Identifier: MIT
#pragma once

#include "output/Export.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellex {

// The listing as a document to read: a title, then a table per directory under
// its heading, as the walk makes the rows (a table row a listing row, nothing
// kept but the table being written).
enum class DocumentType { Markdown, Html };

std::string_view documentExtension(DocumentType type); // ".md" or ".html"

// Writes the document's parts as rows come: a heading row starts a table of its
// own, under the heading's path; a sub-total ends its directory's table; a
// folder total, which follows a whole subtree, stands alone after the tables of
// it; any other row is a table row of the columns given. A table without a
// heading is opened for rows before the first heading (a change report has none).
class TableDocumentWriter : public LineWriter {
public:
    TableDocumentWriter(int fd, const FormatOptions& flags, std::vector<Column> columns,
                        std::string title);

protected:
    void appendRow(std::string& out, const ListingRow& texts, const RowFacts& facts) final;
    void appendEnd(std::string& out) final;

    // The document's parts, in the order they come.
    virtual void appendStart(std::string& out) = 0;
    virtual void appendHeading(std::string& out, std::string_view path) = 0;
    virtual void appendTableStart(std::string& out) = 0;
    virtual void appendTableRow(std::string& out, const ListingRow& row) = 0;
    virtual void appendTotalRow(std::string& out, std::string_view text) = 0;
    virtual void appendTableEnd(std::string& out) = 0;
    // The folder total's text and, where the listing shows it, its newest write time.
    virtual void appendFolderTotal(std::string& out, std::string_view text,
                                   std::string_view written) = 0;
    virtual void appendDocumentEnd(std::string& out) = 0;

    std::string_view title(const ColumnDescriptor& d) const {
        return columnTitle(flags_, d.column, &ColumnDescriptor::exportTitle);
    }
    static bool rightAligned(Column c) { return c == Column::SizeKB || c == Column::SizeByte; }

    const FormatOptions flags_;
    const std::vector<Column> columns_;
    const std::string title_;

private:
    bool started_ = false;
    bool inTable_ = false;
};

// GitHub-flavoured Markdown: "# title", "## PATH" over each pipe table, the sizes
// right-aligned, a sub-total as a bold row, a folder total as a bold line. In every text, the
// characters Markdown would read as markup (\ ` * _ [ ] < > | ~ & # $) are escaped with a
// backslash, a space at either end of a cell or heading is written "&#32;" (a table would trim it),
// a control character is shown as its Unicode control picture (a line break as U+240A), and a byte
// that is not UTF-8 as U+FFFD.
class MarkdownWriter : public TableDocumentWriter {
public:
    using TableDocumentWriter::TableDocumentWriter;

protected:
    void appendStart(std::string& out) override;
    void appendHeading(std::string& out, std::string_view path) override;
    void appendTableStart(std::string& out) override;
    void appendTableRow(std::string& out, const ListingRow& row) override;
    void appendTotalRow(std::string& out, std::string_view text) override;
    void appendTableEnd(std::string& out) override;
    void appendFolderTotal(std::string& out, std::string_view text,
                           std::string_view written) override;
    void appendDocumentEnd(std::string&) override {}
};

// One self-contained HTML page: no file but itself, its style and a small
// script inline. Each directory's table follows an <h2> of its path; the sizes
// are right-aligned; a sub-total is the table's footer, a folder total a
// paragraph of its own. A click on a column's
// title sorts the table's rows by it (sizes and times by their value); the page
// reads whole without the script. Texts escape & < > " ', show a control
// character as its control picture and a byte that is not UTF-8 (or a C1
// control, which a page may not hold) as U+FFFD.
class HtmlWriter : public TableDocumentWriter {
public:
    using TableDocumentWriter::TableDocumentWriter;

protected:
    void appendStart(std::string& out) override;
    void appendHeading(std::string& out, std::string_view path) override;
    void appendTableStart(std::string& out) override;
    void appendTableRow(std::string& out, const ListingRow& row) override;
    void appendTotalRow(std::string& out, std::string_view text) override;
    void appendTableEnd(std::string& out) override;
    void appendFolderTotal(std::string& out, std::string_view text,
                           std::string_view written) override;
    void appendDocumentEnd(std::string& out) override;

private:
    bool inFooter_ = false; // the table's <tfoot> is open
};

std::unique_ptr<TableDocumentWriter> makeDocumentWriter(DocumentType type, int fd,
                                                        const FormatOptions& flags,
                                                        std::vector<Column> columns,
                                                        std::string title);

// Writes the view's rows as a document into fileName, as writeListingFile writes
// (status, cancel and failures the same); title heads the page.
ExportResult writeDocumentFile(const std::string& fileName, const ListingView& rows,
                               const FormatOptions& flags, const std::vector<Column>& columns,
                               DocumentType type, const std::string& title,
                               const std::function<SearchStatus*()>& onOpened = {});

} // namespace pellex
