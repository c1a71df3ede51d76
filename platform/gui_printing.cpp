/*
 * Prints to a PDF writer or a real printer through one shared painter, and whether that painter
 * exists decides whether a job is running. The longest startPrintJob() overload does the work and
 * the shorter ones fill in defaults for it. It takes its target from the dialog hook if one is
 * set, else from the preset PDF path, else from a printer, and then measures the printable area
 * into the caller's page. Drawing calls fail quietly without a job, and endPrintJob() closes the
 * painter before its device goes.
 */
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>

#include "platform/fonts.h"
#include "platform/gui_internal.h"
#include "platform/printing.h"

namespace plat {

namespace {

std::string pdfPath;
double pdfWidthMm = 210.0, pdfHeightMm = 297.0;
PrintOptionsHook dialogHook;

// At most one of pdf and printer is set during a job. The painter draws on whichever it is.
std::unique_ptr<QPdfWriter> pdf;
std::unique_ptr<QPrinter> printer;
std::unique_ptr<QPainter> painter;

QPagedPaintDevice* device() {
    if (pdf) return pdf.get();
    return printer.get();
}

void dropJob() {
    // The painter goes first because it still refers to the device it was begun on.
    painter.reset();
    pdf.reset();
    printer.reset();
}

bool openPdf(const std::string& path, double wMm, double hMm, const std::string& jobName,
             PrintOrientation orientation, PrintPaper paper) {
    // A paper with both sides positive overrides the size passed in; a default or half-filled one
    // leaves that size alone.
    if (paper.widthMm > 0 && paper.heightMm > 0) {
        wMm = paper.widthMm;
        hMm = paper.heightMm;
    }
    if (wMm <= 0 || hMm <= 0) return false;
    pdf = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    pdf->setResolution(kPrintDpi);
    pdf->setTitle(QString::fromStdString(jobName));
    pdf->setPageSize(QPageSize(QSizeF(wMm, hMm), QPageSize::Millimeter));
    pdf->setPageOrientation(orientation == PrintOrientation::Landscape ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    // Without margins the printable area is the whole sheet, so a PDF page starts at offset 0, 0.
    pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    return true;
}

}  // namespace

void setPrintToPdf(const std::string& path, double widthMm, double heightMm) {
    pdfPath = path;
    pdfWidthMm = widthMm;
    pdfHeightMm = heightMm;
}

void setPrintDialogHook(PrintDialogHook hook) {
    // Wrapping an empty hook would give a dialogHook that tests as set but throws when called, so
    // the empty case is handled apart.
    if (!hook) {
        dialogHook = nullptr;
        return;
    }
    // Adapts the shorter hook to the one stored type by dropping the options. Both setters write
    // the same variable, so the last one called wins.
    dialogHook = [hook = std::move(hook)](const PrintDialogOptions&, std::string& path, double& w,
                                          double& h) { return hook(path, w, h); };
}

void setPrintOptionsHook(PrintOptionsHook hook) {
    dialogHook = std::move(hook);
}

PrintDialogOptions readPrintDialogFlags(const std::string& flags) {
    PrintDialogOptions o;
    for (const QString& part : QString::fromStdString(flags).split(',')) {
        if (part.section('=', 0, 0).trimmed().toUpper() != "FLAGS") continue;
        // The value is a decimal bit mask. "FLAGS=1048580" is 1048576 + 4 and sets both options;
        // text that is no number reads as 0 and clears both.
        const qulonglong bits = part.section('=', 1).trimmed().toULongLong();
        o.noSelection = (bits & 4) != 0;
        o.hidePrintToFile = (bits & 1048576) != 0;
    }
    return o;
}

bool startPrintJob(const std::string& jobName, PrintPage& page) {
    return startPrintJob(jobName, PrintOrientation::Portrait, PrintPaper{}, page);
}

bool startPrintJob(const std::string& jobName, PrintOrientation orientation, PrintPaper paper,
                   PrintPage& page) {
    return startPrintJob(jobName, orientation, paper, true, page);
}

void readPrintSettings(const std::string& settings, PrintOrientation& orientation, PrintPaper& paper) {
    // "ORIENTATION=2,PAPERSIZE=9" gives landscape on 210 by 297 mm. A key that is absent leaves
    // its argument as the caller had it, and so does a paper size other than 9.
    for (const QString& part : QString::fromStdString(settings).split(',')) {
        const QString key = part.section('=', 0, 0).trimmed().toUpper();
        const int value = part.section('=', 1).trimmed().toInt();
        if (key == "ORIENTATION")
            orientation = value == 2 ? PrintOrientation::Landscape : PrintOrientation::Portrait;
        if (key == "PAPERSIZE" && value == 9) paper = PrintPaper{210.0, 297.0};
    }
}

bool startPrintJob(const std::string& jobName, PrintOrientation orientation, PrintPaper paper,
                   bool withDialog, PrintPage& page) {
    return startPrintJob(jobName, orientation, paper, withDialog, PrintDialogOptions{}, page);
}

bool startPrintJob(const std::string& jobName, PrintOrientation orientation, PrintPaper paper,
                   bool withDialog, PrintDialogOptions options, PrintPage& page) {
    // Any running job is finished first, and the page is reset so that a failed start leaves no
    // measurements from an earlier one.
    endPrintJob();
    page = PrintPage{};
    if (dialogHook) {
        std::string path;
        double w = 210.0, h = 297.0;
        // A hook that declines and one that accepts with an empty path both count as cancelled.
        if (!dialogHook(options, path, w, h) || path.empty()) return false;
        if (!openPdf(path, w, h, jobName, orientation, paper)) return false;
    } else if (!pdfPath.empty()) {
        if (!openPdf(pdfPath, pdfWidthMm, pdfHeightMm, jobName, orientation, paper)) return false;
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setResolution(kPrintDpi);
        printer->setDocName(QString::fromStdString(jobName));
        printer->setPageOrientation(orientation == PrintOrientation::Landscape ? QPageLayout::Landscape
                                                                               : QPageLayout::Portrait);
        // Set before the dialog opens, so that it starts from the requested paper and the user can
        // still change it there.
        if (paper.widthMm > 0 && paper.heightMm > 0)
            printer->setPageSize(QPageSize(QSizeF(paper.widthMm, paper.heightMm), QPageSize::Millimeter));
        if (withDialog) {
            QPrintDialog dialog(printer.get(), gui::requesterOwner());
            if (options.noSelection) dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
            if (options.hidePrintToFile) dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
            if (dialog.exec() != QDialog::Accepted) {
                printer.reset();
                return false;
            }
        } else {
            const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
            // Without a dialog the system's default printer is used; if there is none, the start
            // fails.
            if (standard.isNull()) {
                printer.reset();
                return false;
            }
            printer->setPrinterName(standard.printerName());
        }
    }
    painter = std::make_unique<QPainter>();
    // begin() fails when the device cannot be opened, such as a PDF path that cannot be written.
    // The device is dropped too, so no half-open job remains.
    if (!painter->begin(device())) {
        dropJob();
        return false;
    }
    const int res = device()->logicalDpiX();
    const QRect r = device()->pageLayout().paintRectPixels(res);
    const QSizeF mm = device()->pageLayout().paintRect(QPageLayout::Millimeter).size();
    page.widthPx = r.width();
    page.heightPx = r.height();
    page.widthMm = mm.width();
    page.heightMm = mm.height();
    // Across and down get their own ratios because each pixel count is rounded separately. At 600
    // dpi, 210 mm is about 4960 pixels, or 23.6 per mm. An empty area gives 0 instead of a
    // division by zero.
    page.pxPerMm = mm.width() > 0 ? r.width() / mm.width() : 0;
    page.pxPerMmDown = mm.height() > 0 ? r.height() / mm.height() : 0;
    page.offsetX = r.x();
    page.offsetY = r.y();
    painter->setPen(Qt::black);
    painter->setBackground(Qt::white);
    return true;
}

int printPageWidth() {
    // The painter is tested first because device() is null when no job runs.
    return painter ? device()->pageLayout().paintRectPixels(device()->logicalDpiX()).width() : 0;
}

int printPageHeight() {
    return painter ? device()->pageLayout().paintRectPixels(device()->logicalDpiX()).height() : 0;
}

bool printJobRunning() {
    return painter != nullptr;
}

bool newPrintPage() {
    return painter && device()->newPage();
}

bool endPrintJob() {
    if (!painter) {
        dropJob();
        return false;
    }
    // end() has to run while the device still exists, and its result is kept because dropJob()
    // destroys the painter.
    const bool ok = painter->end();
    dropJob();
    return ok;
}

bool printFont(const std::string& face, int heightPx, bool bold) {
    if (!painter) return false;
    QFont f(QString::fromStdString(face));
    f.setPixelSize(heightPx > 0 ? heightPx : 1);
    f.setBold(bold);
    painter->setFont(f);
    return true;
}

bool printFont(int fontNr, int heightPx) {
    if (!painter) return false;
    QFont f;
    if (!fontQFont(fontNr, f)) return false;
    f.setPixelSize(heightPx > 0 ? heightPx : 1);
    painter->setFont(f);
    return true;
}

int printFontPixels(int points) {
    // Converts at 96 pixels and 72 points to the inch, rounding to the nearest: 12 points give 16
    // pixels, 10 points give 13.33 and so 13.
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

bool printFontPoints(const std::string& face, int points, bool bold) {
    return printFont(face, printFontPixels(points), bold);
}

bool printText(int x, int y, const std::string& text, Colour front) {
    if (!painter) return false;
    painter->setPen(QColor(red(front), green(front), blue(front)));
    // Measured against the print device, so the ascent is in its pixels. Adding it turns the
    // caller's top edge into the baseline that drawText() expects.
    const QFontMetrics m(painter->font(), device());
    painter->drawText(x, y + m.ascent(), QString::fromStdString(text));
    return true;
}

int printTextWidth(const std::string& text) {
    if (!painter) return 0;
    return QFontMetrics(painter->font(), device()).horizontalAdvance(QString::fromStdString(text));
}

bool printLine(int x1, int y1, int x2, int y2, Colour colour) {
    if (!painter) return false;
    painter->setPen(QColor(red(colour), green(colour), blue(colour)));
    painter->drawLine(x1, y1, x2, y2);
    return true;
}

bool printImage(int imageNr, int x, int y, int w, int h) {
    if (!painter) return false;
    const QImage img = imageCopy(imageNr);
    if (img.isNull() || w <= 0 || h <= 0) return false;
    // The picture is stretched to fill the rectangle, whatever its own proportions.
    painter->drawImage(QRect(x, y, w, h), img);
    return true;
}

}  // namespace plat
