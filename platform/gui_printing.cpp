#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "platform/fonts.h"
#include "platform/printing.h"

namespace plat {

namespace {

std::string pdfPath;
double pdfWidthMm = 210.0, pdfHeightMm = 297.0;
constexpr int kPdfDpi = 600;

std::unique_ptr<QPdfWriter> pdf;
std::unique_ptr<QPrinter> printer;
std::unique_ptr<QPainter> painter;

QPagedPaintDevice* device() {
    if (pdf) return pdf.get();
    return printer.get();
}

}  // namespace

void setPrintToPdf(const std::string& path, double widthMm, double heightMm) {
    pdfPath = path;
    pdfWidthMm = widthMm;
    pdfHeightMm = heightMm;
}

bool startPrintJob(const std::string& jobName, PrintPage& page) {
    endPrintJob();
    if (!pdfPath.empty()) {
        pdf = std::make_unique<QPdfWriter>(QString::fromStdString(pdfPath));
        pdf->setResolution(kPdfDpi);
        pdf->setTitle(QString::fromStdString(jobName));
        pdf->setPageSize(QPageSize(QSizeF(pdfWidthMm, pdfHeightMm), QPageSize::Millimeter));
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(QString::fromStdString(jobName));
        QPrintDialog dialog(printer.get());
        if (dialog.exec() != QDialog::Accepted) {
            printer.reset();
            return false;
        }
    }
    painter = std::make_unique<QPainter>();
    if (!painter->begin(device())) {
        painter.reset();
        pdf.reset();
        printer.reset();
        return false;
    }
    const QRect r = device()->pageLayout().paintRectPixels(device()->logicalDpiX());
    const QSizeF mm = device()->pageLayout().fullRect(QPageLayout::Millimeter).size();
    page.widthPx = r.width();
    page.heightPx = r.height();
    page.widthMm = mm.width();
    page.heightMm = mm.height();
    page.pxPerMm = mm.width() > 0 ? r.width() / mm.width() : 0;
    page.offsetX = r.x();
    page.offsetY = r.y();
    painter->setPen(Qt::black);
    painter->setBackground(Qt::white);
    return true;
}

int printPageWidth() {
    return painter ? device()->pageLayout().paintRectPixels(device()->logicalDpiX()).width() : 0;
}

int printPageHeight() {
    return painter ? device()->pageLayout().paintRectPixels(device()->logicalDpiX()).height() : 0;
}

bool printJobRunning() {
    return painter != nullptr;
}

void newPrintPage() {
    if (painter) device()->newPage();
}

void endPrintJob() {
    if (painter) painter->end();
    painter.reset();
    pdf.reset();
    printer.reset();
}

void printFont(const std::string& face, int heightPx, bool bold) {
    if (!painter) return;
    QFont f(QString::fromStdString(face));
    f.setPixelSize(heightPx > 0 ? heightPx : 1);
    f.setBold(bold);
    painter->setFont(f);
}

void printFont(int fontNr, int heightPx) {
    if (!painter) return;
    QFont f;
    if (!fontQFont(fontNr, f)) return;
    f.setPixelSize(heightPx > 0 ? heightPx : 1);
    painter->setFont(f);
}

void printText(int x, int y, const std::string& text, Colour front) {
    if (!painter) return;
    painter->setPen(QColor(red(front), green(front), blue(front)));
    const QFontMetrics m(painter->font(), device());
    painter->drawText(x, y + m.ascent(), QString::fromStdString(text));
}

int printTextWidth(const std::string& text) {
    if (!painter) return 0;
    return QFontMetrics(painter->font(), device()).horizontalAdvance(QString::fromStdString(text));
}

void printLine(int x1, int y1, int x2, int y2, Colour colour) {
    if (!painter) return;
    painter->setPen(QColor(red(colour), green(colour), blue(colour)));
    painter->drawLine(x1, y1, x2, y2);
}

void printImage(int imageNr, int x, int y, int w, int h) {
    if (!painter) return;
    const QImage img = imageCopy(imageNr);
    if (!img.isNull()) painter->drawImage(QRect(x, y, w, h), img);
}

}  // namespace plat
