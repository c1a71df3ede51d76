/*
 * Runs one print job at a time, held in a shared Job that pairs a printer with the painter drawing
 * on it. Starting a job closes the previous one, then sends output to a PDF if a file was set
 * beforehand, or else asks with a print dialog. Page sizes, text and lines all go through that Job
 * and do nothing, or answer 0, while it is empty.
 */
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "platform/fonts.h"
#include "platform/print.h"

namespace plat {

namespace {

struct Job {
    // Declared before the painter so that it is destroyed after it; a painter must not outlive its
    // device.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
};
Job job;
std::string outputFile;

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), int(s.size()));
}

}  // namespace

void setPrintOutputFile(const std::string& pdfPath) {
    outputFile = pdfPath;
}

bool startPrintJob(const std::string& jobName) {
    endPrintJob();
    // Both objects stay local until begin() succeeds, so a refused dialog or a failed start leaves
    // the job empty.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setResolution(600);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(qs(jobName));
    if (!outputFile.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(qs(outputFile));
    } else {
        QPrintDialog dialog(printer.get());
        if (dialog.exec() != QDialog::Accepted) return false;
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer.get())) return false;
    painter->setPen(Qt::black);
    job.printer = std::move(printer);
    job.painter = std::move(painter);
    return true;
}

bool printJobOpen() {
    return job.painter != nullptr;
}

int printPageWidth() {
    return job.printer ? job.printer->pageLayout().paintRectPixels(job.printer->resolution()).width() : 0;
}

int printPageHeight() {
    return job.printer ? job.printer->pageLayout().paintRectPixels(job.printer->resolution()).height() : 0;
}

void printNewPage() {
    if (job.printer) job.printer->newPage();
}

void printFont(int fontNr, int pixelHeight) {
    if (!job.painter) return;
    QFont f;
    if (!fontQFont(fontNr, f)) return;
    // Qt accepts only pixel sizes above zero, so 0 or less becomes 1.
    f.setPixelSize(std::max(1, pixelHeight));
    job.painter->setFont(f);
}

void printText(int x, int y, const std::string& text) {
    if (!job.painter) return;
    const QFontMetrics m(job.painter->font(), job.printer.get());
    // drawText() places the baseline, while callers give the top of the line. With y = 100 and an
    // ascent of 80 the baseline is at 180.
    job.painter->drawText(x, y + m.ascent(), qs(text));
}

int printTextWidth(const std::string& text) {
    if (!job.painter) return 0;
    return QFontMetrics(job.painter->font(), job.printer.get()).horizontalAdvance(qs(text));
}

void printLine(int x1, int y1, int x2, int y2) {
    if (job.painter) job.painter->drawLine(x1, y1, x2, y2);
}

void endPrintJob() {
    if (job.painter) job.painter->end();
    job.painter.reset();
    job.printer.reset();
}

}  // namespace plat
