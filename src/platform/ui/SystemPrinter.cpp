#include "platform/ui/SystemPrinter.h"
#include "platform/ui/WindowDialogs.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class SystemPrinter final : public PrinterDevice {
public:
    SystemPrinter() : printer_(QPrinter::HighResolution) {}

    QPrinter& Qt() { return printer_; }

    bool Landscape() const override { return printer_.pageLayout().orientation() == QPageLayout::Landscape; }
    void SetLandscape(bool landscape) override
    {
        printer_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    bool Metrics(PrinterPageMetrics& m) const override
    {
        if (!printer_.isValid()) return false;
        const int dpi = printer_.resolution();
        const QPageLayout layout = printer_.pageLayout();
        // The page measured (by the preview, by a print's layout) is the printer's from now on:
        // a page size the system chose (a printer's default paper, Letter or A4 after the
        // locale) would otherwise be dropped when the print dialog turns the printer into a
        // file printer or back, and the print would come out on another paper than the
        // preview showed. A page the user chooses in a dialog replaces it.
        if (!painter_) printer_.setPageLayout(layout);
        m.DpiX = m.DpiY = dpi;
        m.Paper = layout.fullRectPixels(dpi);
        m.Printable = layout.paintRectPixels(dpi);
        return true;
    }
    QMarginsF MarginsMm() const override { return printer_.pageLayout().margins(QPageLayout::Millimeter); }
    void SetMarginsMm(const QMarginsF& margins) override { printer_.setPageMargins(margins, QPageLayout::Millimeter); }
    std::string OutputFileName() const override
    {
        return printer_.outputFormat() == QPrinter::PdfFormat ? printer_.outputFileName().toLocal8Bit().toStdString()
                                                              : std::string();
    }
    void SetOutputFileName(const std::string& name) override
    {
        printer_.setOutputFileName(QString::fromLocal8Bit(name.c_str()));
    }

    // A printer chosen in the dialog (not a file) is kept: naming a file would turn it into one.
    void ProposeOutputFileName(const std::string& name) override
    {
        if (printer_.outputFormat() != QPrinter::PdfFormat) return;
        PrinterDevice::ProposeOutputFileName(name);
    }

    QPainter* BeginJob() override
    {
        if (painter_) return nullptr;
        target_ = OutputFileName();
        if (!target_.empty()) {
            work_ = MakePrinterWorkFile(target_);
            if (work_.empty()) {
                target_.clear();
                return nullptr;
            }
            printer_.setOutputFileName(QString::fromLocal8Bit(work_.c_str()));
        }
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&printer_)) {
            painter_.reset();
            Restore(false);
            return nullptr;
        }
        return painter_.get();
    }
    bool NewPage() override { return painter_ && printer_.newPage(); }
    bool EndJob() override
    {
        if (!painter_) return false;
        const bool ended = painter_->end();
        painter_.reset();
        return Restore(ended);
    }
    bool Printing() const override { return painter_ != nullptr; }

private:
    // The file output gets its name back (and the work file its target's name when complete).
    bool Restore(bool complete)
    {
        if (target_.empty()) return complete;
        printer_.setOutputFileName(QString::fromLocal8Bit(target_.c_str()));
        const bool committed = CommitPrinterFile(work_, target_, complete);
        target_.clear();
        work_.clear();
        return committed;
    }

    mutable QPrinter printer_; // its page layout is fixed when measured (Metrics)
    std::unique_ptr<QPainter> painter_;
    std::string target_;
    std::string work_;
};

bool RunQtDialog(PrinterDialogKind kind, PrinterDevice& device)
{
    QPrinter* printer = SystemPrinterOf(device);
    if (!printer) return false;
    if (kind == PrinterDialogKind::PageSetup) {
        QPageSetupDialog dialog(printer);
        return ExecModalDialog(&dialog) == QDialog::Accepted;
    }
    QPrintDialog dialog(printer);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (PrintDialogPrintToFile() && printer->outputFileName().isEmpty())
        printer->setOutputFileName(QStringLiteral("print.pdf"));
    return ExecModalDialog(&dialog) == QDialog::Accepted;
}

} // namespace

std::unique_ptr<PrinterDevice> MakeSystemPrinter() { return std::make_unique<SystemPrinter>(); }

QPrinter* SystemPrinterOf(PrinterDevice& printer)
{
    auto* system = dynamic_cast<SystemPrinter*>(&printer);
    return system ? &system->Qt() : nullptr;
}

void InstallSystemPrinter()
{
    SetPrinter(MakeSystemPrinter());
    SetPrinterDialogWindow(RunQtDialog);
}
