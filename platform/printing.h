// Printing: a job on the system's printer, or a PDF file where no printer exists (and in tests).
// Positions are printer pixels of the page; text is drawn with its top-left at the position.
#pragma once
#include <string>

#include "platform/image.h"

namespace plat {

struct PrintPage {
    int widthPx = 0;   // printable page width in pixels
    int heightPx = 0;  // printable page height in pixels
    double widthMm = 0;
    double heightMm = 0;
    double pxPerMm = 0;
    int offsetX = 0, offsetY = 0;  // physical offsets of the printable area
};

// Print every job into this PDF file (page of widthMm x heightMm) instead of asking for a
// printer; an empty path asks again. A PDF job needs no dialog.
void setPrintToPdf(const std::string& path, double widthMm = 210.0, double heightMm = 297.0);

// Shows the printer requester (or takes the PDF file) and starts the job named `jobName`;
// false when cancelled or when the job cannot start.
bool startPrintJob(const std::string& jobName, PrintPage& page);
bool printJobRunning();
void newPrintPage();
void endPrintJob();

// The printable area of the running job's page in printer pixels (0 without a job).
int printPageWidth();
int printPageHeight();

// A font by face and height in printer pixels, or a numbered font (fonts.h) at that height.
void printFont(const std::string& face, int heightPx, bool bold = false);
void printFont(int fontNr, int heightPx);
void printText(int x, int y, const std::string& text, Colour front = 0);
int printTextWidth(const std::string& text);
void printLine(int x1, int y1, int x2, int y2, Colour colour = 0);
// Draws image `imageNr` scaled to w x h.
void printImage(int imageNr, int x, int y, int w, int h);

}  // namespace plat
