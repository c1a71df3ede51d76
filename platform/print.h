// Printing: one job at a time, drawn in printer pixels on the printable area of the page.
// Where no printer is wanted (tests) the job goes to a PDF file instead of the printer dialog.
// GUI thread only.
#pragma once
#include <string>

namespace plat {

// When not empty, print jobs are written to this PDF file without a printer dialog.
void setPrintOutputFile(const std::string& pdfPath);
// Shows the printer dialog (unless an output file is set) and starts the job `jobName` on an
// A4 page. False when the dialog was cancelled or the job cannot start.
bool startPrintJob(const std::string& jobName);
bool printJobOpen();
// The printable area of the page, in printer pixels (0 without a job).
int printPageWidth();
int printPageHeight();
void printNewPage();
// Numbered font (fonts.h) for the texts that follow, `pixelHeight` printer pixels high.
void printFont(int fontNr, int pixelHeight);
// Black text with its top-left corner at (x, y).
void printText(int x, int y, const std::string& text);
int printTextWidth(const std::string& text);
// A black line one pixel wide.
void printLine(int x1, int y1, int x2, int y2);
// Ends the job (the page is sent or the file closed).
void endPrintJob();

}  // namespace plat
