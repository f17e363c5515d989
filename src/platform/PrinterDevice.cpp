/*
 * Keeps one current printer for the program and supplies two kinds: a PDF writer, and a printer
 * that draws a page into an image. Callers reach the printer through Printer(), which prefers a
 * live redirect over the installed printer and makes a PDF writer when nothing is installed. A PDF
 * job draws into a work file and takes the target's name only in EndJob, through
 * CommitPrinterFile. The dialog functions pass the same current printer to an installed callback
 * and return its answer. The printer, the redirect and the callbacks are process-wide state
 * without locking.
 */
#include "platform/PrinterDevice.h"

#include "platform/AtomicFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// The PDF writer: the printer without a window.
class PdfPrinter final : public PrinterDevice {
public:
    PdfPrinter() : layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter) {}

    bool Landscape() const override { return layout_.orientation() == QPageLayout::Landscape; }
    void SetLandscape(bool landscape) override
    {
        layout_.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    // Both rectangles come from layout_, so they follow the orientation and margins set last; 600
    // pixels are one inch here.
    bool Metrics(PrinterPageMetrics& m) const override
    {
        m.DpiX = m.DpiY = Resolution;
        m.Paper = layout_.fullRectPixels(Resolution);
        m.Printable = layout_.paintRectPixels(Resolution);
        return true;
    }
    QMarginsF MarginsMm() const override { return layout_.margins(QPageLayout::Millimeter); }
    void SetMarginsMm(const QMarginsF& margins) override
    {
        // QPageLayout refuses margins below its minimum, so the minimum is cleared first. The
        // layout's unit is millimetres, so the values go in unconverted.
        layout_.setMinimumMargins(QMarginsF());
        layout_.setMargins(margins);
    }
    std::string OutputFileName() const override { return output_; }
    void SetOutputFileName(const std::string& name) override { output_ = name; }

    QPainter* BeginJob() override
    {
        // An open writer_ marks a running job, so a second BeginJob is refused and leaves the
        // first untouched.
        if (output_.empty() || writer_) return nullptr;
        work_ = MakePrinterWorkFile(output_);
        if (work_.empty()) return nullptr;
        writer_ = std::make_unique<QPdfWriter>(QString::fromLocal8Bit(work_.c_str()));
        writer_->setResolution(Resolution);
        // The writer gets a copy of the layout: orientation or margins changed during the job
        // apply to the next one.
        writer_->setPageLayout(layout_);
        writer_->setCreator(QStringLiteral("QuodaxVezoRore"));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get())) {
            // The painter goes before the device it was to draw on. Clearing writer_ also makes
            // Printing() false, so a later BeginJob can try again.
            painter_.reset();
            writer_.reset();
            std::error_code ec;
            std::filesystem::remove(work_, ec);
            return nullptr;
        }
        return painter_.get();
    }
    bool NewPage() override { return writer_ && writer_->newPage(); }
    bool EndJob() override
    {
        if (!writer_) return false;
        // The order matters: end() completes the document, the painter is dropped before its
        // device, and destroying the writer closes the file. Only then is the work file renamed; a
        // failed end() has it removed instead.
        const bool ended = painter_->end();
        painter_.reset();
        writer_.reset();
        return CommitPrinterFile(work_, output_, ended);
    }
    bool Printing() const override { return writer_ != nullptr; }

private:
    static constexpr int Resolution = 600;
    QPageLayout layout_;
    std::string output_;
    std::string work_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
};

std::unique_ptr<PrinterDevice>& CurrentPrinter()
{
    // A function-local static exists from its first use, so code that runs during static
    // initialisation elsewhere can already install a printer. The same holds for the two callbacks
    // below.
    static std::unique_ptr<PrinterDevice> printer;
    return printer;
}

PrinterDialogResponder& Responder()
{
    static PrinterDialogResponder responder;
    return responder;
}
PrinterDialogResponder& Window()
{
    static PrinterDialogResponder window;
    return window;
}

// The responder wins over the window. Both receive Printer(), so a dialog shown during a redirect
// acts on the redirected printer.
bool RunPrinterDialog(PrinterDialogKind kind)
{
    if (Responder()) return Responder()(kind, Printer());
    if (Window()) return Window()(kind, Printer());
    return false;
}

} // namespace

std::string MakePrinterWorkFile(const std::string& target)
{
    const std::string work = OutputWorkName(target);
    std::FILE* made = CreateWorkFileStream(work);
    if (!made) return {};
    // The stream is closed at once because only the created file is needed: the printer opens it
    // again by name. A failed close counts as failure and removes the file.
    if (std::fclose(made) == 0) return work;
    std::error_code ec;
    std::filesystem::remove(work, ec);
    return {};
}

bool CommitPrinterFile(const std::string& work, const std::string& target, bool complete)
{
    std::error_code ec;
    if (!complete) {
        std::filesystem::remove(work, ec);
        return false;
    }
    return CommitWrittenFile(work, target);
}

namespace {
// Not owned; the printer behind it must outlive its PrinterRedirect.
PrinterDevice* redirectedPrinter = nullptr;
}

PrinterDevice& Printer()
{
    if (redirectedPrinter) return *redirectedPrinter;
    if (!CurrentPrinter()) CurrentPrinter() = MakePdfPrinter();
    return *CurrentPrinter();
}

// The earlier redirect is saved before it is replaced, so redirects nest; they must end in reverse
// order for each to restore the right one.
PrinterRedirect::PrinterRedirect(PrinterDevice& printer) : previous_(redirectedPrinter) { redirectedPrinter = &printer; }
PrinterRedirect::~PrinterRedirect() { redirectedPrinter = previous_; }

PicturePrinter::PicturePrinter(PrinterDevice& model, double scale) : model_(model), scale_(scale) {}
// Defined here because the header only declares QPainter, and destroying the unique_ptr needs the
// complete type.
PicturePrinter::~PicturePrinter() = default;

QPainter* PicturePrinter::BeginJob()
{
    PrinterPageMetrics m;
    // Written as a negated comparison so that a NaN scale is refused along with zero and negative
    // ones.
    if (painter_ || !model_.Metrics(m) || m.Printable.isEmpty() || !(scale_ > 0.0)) return nullptr;
    // At least one pixel, since a QImage with a zero side is null. A printable width of 4724 at
    // scale 0.1 gives 472.
    const int width = std::max(1, static_cast<int>(std::lround(m.Printable.width() * scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(m.Printable.height() * scale_)));
    page_ = QImage(width, height, QImage::Format_RGB32);
    if (page_.isNull()) return nullptr;
    page_.fill(Qt::white);
    // Point sizes give the printer's pixel sizes, which the scale then shrinks with the rest.
    page_.setDotsPerMeterX(static_cast<int>(std::lround(std::max(1, m.DpiX) / 0.0254)));
    // Dots per inch become dots per metre: 600 / 0.0254 rounds to 23622.
    page_.setDotsPerMeterY(static_cast<int>(std::lround(std::max(1, m.DpiY) / 0.0254)));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&page_)) {
        painter_.reset();
        return nullptr;
    }
    // The factor comes from the rounded size, not from scale_, so the printable area fills the
    // picture exactly: 472 / 4724 in the example above.
    painter_->scale(double(width) / m.Printable.width(), double(height) / m.Printable.height());
    return painter_.get();
}

bool PicturePrinter::EndJob()
{
    if (!painter_) return false;
    const bool ended = painter_->end();
    painter_.reset();
    return ended;
}

bool PicturePrinter::Printing() const { return painter_ != nullptr; }

// Destroys the printer installed before, so references taken from Printer() to it end here.
void SetPrinter(std::unique_ptr<PrinterDevice> printer) { CurrentPrinter() = std::move(printer); }

std::unique_ptr<PrinterDevice> MakePdfPrinter() { return std::make_unique<PdfPrinter>(); }

namespace {
bool printToFileOption = false;
}

void PrinterDevice::ProposeOutputFileName(const std::string& name)
{
    const std::string current = OutputFileName();
    // With nothing set, proposing a.pdf sets it, and proposing b.pdf then replaces it. Once the
    // user picks c.pdf, it differs from proposed_ and later proposals leave it alone.
    if (!current.empty() && current != proposed_) return;
    SetOutputFileName(name);
    proposed_ = name;
}

bool ShowPrintDialog(bool printToFile, const std::string& proposedFile)
{
    // Stored before the dialog runs, because the dialog reads it through PrintDialogPrintToFile.
    printToFileOption = printToFile;
    if (!proposedFile.empty()) Printer().ProposeOutputFileName(proposedFile);
    return RunPrinterDialog(PrinterDialogKind::Print);
}
bool PrintDialogPrintToFile() { return printToFileOption; }
bool ShowPageSetupDialog() { return RunPrinterDialog(PrinterDialogKind::PageSetup); }

void SetPrinterDialogResponder(PrinterDialogResponder responder) { Responder() = std::move(responder); }
void SetPrinterDialogWindow(PrinterDialogResponder window) { Window() = std::move(window); }
