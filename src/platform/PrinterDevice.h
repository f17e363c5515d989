#pragma once
// The printer of the program: the one current printer that every print goes to, with its
// orientation, its page and printable area, and a print job of pages drawn with a QPainter.
// Without a window the current printer is a PDF writer (A4, 600 dpi, 5 mm unprintable margins)
// that writes to OutputFileName; the windows install a QPrinter at start-up. A file output is
// written under a work name beside the target and renamed when the job ends, so a failed job
// never leaves half a file under the target's name.
//
// The system print and page-setup dialogs act on the current printer through a seam: the
// program shows the Qt dialogs, tests install a responder that sets the output file and the
// margins instead.

#include <QImage>
#include <QMarginsF>
#include <QRect>

#include <functional>
#include <memory>
#include <string>

class QPainter;

// Page figures of the printer in its device pixels, for the orientation set.
struct PrinterPageMetrics {
    int DpiX = 0, DpiY = 0;
    QRect Paper;     // the whole sheet, origin (0, 0)
    QRect Printable; // the printable area within it
};

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual bool Landscape() const = 0;
    virtual void SetLandscape(bool landscape) = 0;
    // False when the printer cannot report its figures.
    virtual bool Metrics(PrinterPageMetrics& metrics) const = 0;
    // Unprintable margins in millimetres (page setup).
    virtual QMarginsF MarginsMm() const = 0;
    virtual void SetMarginsMm(const QMarginsF& margins) = 0;
    // The file a job is written to; empty for a printer that prints on paper.
    virtual std::string OutputFileName() const = 0;
    virtual void SetOutputFileName(const std::string& name) = 0;
    // The file the print dialog proposes for a file output: it becomes the output file when
    // none is set or the one set was proposed before; a file the user chose stays. A printer
    // that prints on paper keeps printing on paper.
    virtual void ProposeOutputFileName(const std::string& name);

    // A job: BeginJob gives the painter of the first page (nullptr when the job cannot start),
    // NewPage starts the next page, EndJob finishes the job (a file output gets its name).
    virtual QPainter* BeginJob() = 0;
    virtual bool NewPage() = 0;
    virtual bool EndJob() = 0;
    virtual bool Printing() const = 0;

protected:
    std::string proposed_; // the last file proposed
};

// The current printer.
PrinterDevice& Printer();
// Installs a printer (the windows' QPrinter at start-up); nullptr puts the PDF writer back.
void SetPrinter(std::unique_ptr<PrinterDevice> printer);
// A new PDF writer of the default figures.
std::unique_ptr<PrinterDevice> MakePdfPrinter();

// A printer that prints into a picture: the figures and orientation of `model` (its
// orientation is the model's own), and a job that paints its first page into Page(), the
// printable area at `scale` picture pixels per printer pixel with fonts sized as on the model.
// A second page is refused, so a job stops after the first; nothing is written anywhere.
class PicturePrinter final : public PrinterDevice {
public:
    PicturePrinter(PrinterDevice& model, double scale);
    ~PicturePrinter() override;
    PicturePrinter(const PicturePrinter&) = delete;
    PicturePrinter& operator=(const PicturePrinter&) = delete;

    bool Landscape() const override { return model_.Landscape(); }
    void SetLandscape(bool landscape) override { model_.SetLandscape(landscape); }
    bool Metrics(PrinterPageMetrics& metrics) const override { return model_.Metrics(metrics); }
    QMarginsF MarginsMm() const override { return model_.MarginsMm(); }
    void SetMarginsMm(const QMarginsF&) override {}
    std::string OutputFileName() const override { return {}; }
    void SetOutputFileName(const std::string&) override {}
    QPainter* BeginJob() override;
    bool NewPage() override { return false; }
    bool EndJob() override;
    bool Printing() const override;

    // The first page of the last job (null before one).
    const QImage& Page() const { return page_; }

private:
    PrinterDevice& model_;
    double scale_;
    QImage page_;
    std::unique_ptr<QPainter> painter_;
};

// While a redirect lives, Printer() is `printer`; the installed printer stays installed.
class PrinterRedirect {
public:
    explicit PrinterRedirect(PrinterDevice& printer);
    ~PrinterRedirect();
    PrinterRedirect(const PrinterRedirect&) = delete;
    PrinterRedirect& operator=(const PrinterRedirect&) = delete;

private:
    PrinterDevice* previous_;
};

// The system dialogs. ShowPrintDialog returns true when the user starts printing; printToFile
// is the first state of its print-to-file option, proposedFile (when not empty) the file it
// proposes for printing to a file (ProposeOutputFileName). ShowPageSetupDialog returns true on OK.
enum class PrinterDialogKind { Print, PageSetup };
bool ShowPrintDialog(bool printToFile, const std::string& proposedFile = std::string());
bool ShowPageSetupDialog();
// The print-to-file state the last ShowPrintDialog asked for (read by the real dialog).
bool PrintDialogPrintToFile();

using PrinterDialogResponder = std::function<bool(PrinterDialogKind kind, PrinterDevice& printer)>;
// Replaces the dialogs by a responder (tests); an empty responder restores the real dialogs.
void SetPrinterDialogResponder(PrinterDialogResponder responder);
// The real dialogs, installed by the windows at start-up; without them (and without a
// responder) the dialogs answer as cancelled.
void SetPrinterDialogWindow(PrinterDialogResponder window);

// For printer implementations: the work file of a file output, made new and empty under a name
// of its own beside the target (OutputWorkName; a file or link planted there is never written
// through), empty when it cannot be made; and its commit (the work file renamed to the target
// when complete, removed otherwise). False when nothing was committed.
std::string MakePrinterWorkFile(const std::string& target);
bool CommitPrinterFile(const std::string& work, const std::string& target, bool complete);
