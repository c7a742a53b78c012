#include "cli/ListMain.h"

#include "output/PrinterCanvas.h"

#include <QFile>
#include <QPrinter>
#include <cstdio>

namespace pellex {

bool printListingPdf(const ListOptions& o, const Search& engine, const std::string& searchPath,
                     std::string& error) {
    // The printer the print window measures and prints with, writing a PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(o.pdf)));

    PrintRequest request;
    request.orientation = o.portrait ? PageOrientation::Portrait : PageOrientation::Landscape;
    request.headerChoice = o.header;
    request.footerChoice = o.footer;
    request.searchPath = searchPath;
    if (o.spacing) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", *o.spacing);
        request.spacing = std::string(text) == "-0.00" ? "0.00" : text;
    }
    switch (printListing(printer, engine.rows, engine.options, engine.maxPathLength, request)) {
    case PrintResult::Printed:
        return true;
    case PrintResult::NothingToPrint:
        error = "There is nothing to print";
        return false;
    case PrintResult::Failed:
        error = "the PDF could not be written";
        return false;
    }
    return false;
}

} // namespace pellex
