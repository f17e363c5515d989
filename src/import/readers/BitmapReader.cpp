#include "import/readers/BitmapReader.h"

#include "base/SharedState.h"
#include "import/headers/HeaderFields.h"

float BitmapAmplitude(QRgb colour)
{
    return static_cast<float>(qRed(colour) + qGreen(colour) + qBlue(colour)) / 3.0f;
}

namespace {

class BitmapReader final : public FormatReader {
public:
    ImportInputKind inputKind() const override { return ImportInputKind::None; }
    bool timeIncrementFromWindow() const override { return true; }

    HeaderStepResult readHeader(ImportRunState& run) override
    {
        QImage& image = ImageEnIO1.Bitmap;
        if (!image.load(QString::fromLocal8Bit(run.InputFilePath.c_str()))) {
            RefuseForeignFile(run.InputFilePath, "no image that can be read");
            return HeaderStepResult::Failed;
        }
        if (image.width() < 1 || image.height() < 1) {
            RefuseForeignFile(run.InputFilePath, "an image without pixels");
            return HeaderStepResult::Failed;
        }
        // Pixels as 32-bit colours, converted in place: the holder keeps the one image.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image.convertTo(QImage::Format_RGB32);
        SamplesPerTrace = static_cast<std::uint16_t>(std::min(image.height(), MaxSamplesPerTrace));
        run.InputSampleCount = SamplesPerTrace;
        run.TracesInFile = image.width();
        return HeaderStepResult::Ok;
    }

    // ReadBitmapTrace
    TraceStepResult readTrace(ImportRunState& run) override
    {
        const QImage& image = ImageEnIO1.Bitmap;
        const int column = run.ScanCounter - 1;
        if (column < 0 || column >= image.width()) {
            run.EndOfInput = true;
            return TraceStepResult::NoTrace;
        }
        const float factor = ImportAmplitudeFactor;
        for (int row = 0; row < SamplesPerTrace; ++row) {
            const QRgb colour = reinterpret_cast<const QRgb*>(image.constScanLine(row))[column];
            TraceSamples[static_cast<std::size_t>(row + 1)] = BitmapAmplitude(colour) * factor;
        }
        FillPlainTraceHeader(run, 0);
        if (run.ScanCounter >= image.width()) run.EndOfInput = true;
        return TraceStepResult::Trace;
    }

    // The image is released at the end of the run.
    void endRun(ImportRunState&) override { ImageEnIO1.Bitmap = QImage(); }
};

} // namespace

std::unique_ptr<FormatReader> MakeBitmapReader(int code)
{
    if (code != 50) return nullptr;
    return std::make_unique<BitmapReader>();
}
