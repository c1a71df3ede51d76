// Printing: a job on the system's printer, or a PDF file where no printer exists (and in tests).
// Positions are printer pixels of the page at a fixed 600 dpi; text is drawn with its top-left
// at the position. Every step reports whether it worked.
#pragma once
#include <functional>
#include <string>

#include "platform/image.h"

namespace plat {

constexpr int kPrintDpi = 600;

struct PrintPage {
    int widthPx = 0;     // printable page width in pixels
    int heightPx = 0;    // printable page height in pixels
    double widthMm = 0;  // printable width and height in millimetres
    double heightMm = 0;
    double pxPerMm = 0;  // across
    double pxPerMmDown = 0;
    int offsetX = 0, offsetY = 0;  // physical offsets of the printable area
};

enum class PrintOrientation { Portrait, Landscape };

// Paper of a job; 0 x 0 takes the printer's (or the PDF's) default.
struct PrintPaper {
    double widthMm = 0;
    double heightMm = 0;
};

// Print every job into this PDF file (page of widthMm x heightMm) instead of asking for a
// printer; an empty path asks again. A PDF job needs no dialog.
void setPrintToPdf(const std::string& path, double widthMm = 210.0, double heightMm = 297.0);

// Answers the printer requester in place of the user (tests): return false for "cancelled",
// or true after naming the PDF file and page size the job prints into. An empty hook restores
// the requester.
using PrintDialogHook = std::function<bool(std::string& pdfPath, double& widthMm, double& heightMm)>;
void setPrintDialogHook(PrintDialogHook hook);

// What the printer requester offers. A flags text "FLAGS=n" names it by the bits of the
// standard print dialog: 4 offers no "selection" range, 1048576 hides printing into a file.
struct PrintDialogOptions {
    bool noSelection = false;
    bool hidePrintToFile = false;
};
PrintDialogOptions readPrintDialogFlags(const std::string& flags);
// As setPrintDialogHook, and the hook learns the options the requester would have shown.
using PrintOptionsHook = std::function<bool(const PrintDialogOptions& shown, std::string& pdfPath,
                                            double& widthMm, double& heightMm)>;
void setPrintOptionsHook(PrintOptionsHook hook);

// Shows the printer requester (or takes the hook's or setPrintToPdf's PDF file) and starts the
// job named `jobName` with drawing on its first page; false when cancelled or when the job or
// the drawing cannot start.
bool startPrintJob(const std::string& jobName, PrintPage& page);
bool startPrintJob(const std::string& jobName, PrintOrientation orientation, PrintPaper paper,
                   PrintPage& page);
// The same without the printer requester when `withDialog` is false: the job goes to the
// system's default printer (or the test hook's / setPrintToPdf's PDF); false when there is none.
bool startPrintJob(const std::string& jobName, PrintOrientation orientation, PrintPaper paper,
                   bool withDialog, PrintPage& page);
// The same with the printer requester showing `options`.
bool startPrintJob(const std::string& jobName, PrintOrientation orientation, PrintPaper paper,
                   bool withDialog, PrintDialogOptions options, PrintPage& page);
// Reads a printer settings text "ORIENTATION=1|2,PAPERSIZE=n": 2 is landscape, paper size 9 is
// A4; keys not given keep what the arguments hold.
void readPrintSettings(const std::string& settings, PrintOrientation& orientation, PrintPaper& paper);
bool printJobRunning();
bool newPrintPage();
// Ends drawing and the job, which sends the last page; false when there was no job or the
// output could not be completed.
bool endPrintJob();

// The printable area of the running job's page in printer pixels (0 without a job).
int printPageWidth();
int printPageHeight();

// A font by face and height in printer pixels, or a numbered font (fonts.h) at that height.
bool printFont(const std::string& face, int heightPx, bool bold = false);
bool printFont(int fontNr, int heightPx);
// A font sized as the desktop programs size screen fonts: `points` at 96 dpi turned into
// pixels, used as printer pixels (so 60 "points" print about 3 mm high at 600 dpi).
bool printFontPoints(const std::string& face, int points, bool bold = false);
int printFontPixels(int points);
bool printText(int x, int y, const std::string& text, Colour front = 0);
int printTextWidth(const std::string& text);
bool printLine(int x1, int y1, int x2, int y2, Colour colour = 0);
// Draws image `imageNr` scaled to w x h; false when the image does not exist.
bool printImage(int imageNr, int x, int y, int w, int h);

}  // namespace plat
