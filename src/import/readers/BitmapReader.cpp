#include "import/readers/BitmapReader.h"

#include "base/SharedState.h"
#include "import/headers/HeaderFields.h"

#include <QImageReader>

#include <cstdint>
#include <fstream>
#include <string>

float BitmapAmplitude(QRgb colour)
{
    return static_cast<float>(qRed(colour) + qGreen(colour) + qBlue(colour)) / 3.0f;
}

namespace {

std::uint32_t littleEndian(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// For a BMP file: what its header declares does not fit into the file (a refusal text), or
// empty. Uncompressed pixel rows (compression 0, 3 or 6) must all be in the file; of a
// compressed image at least the start of its pixel data.
std::string bmpFileShortfall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::int64_t fileBytes = static_cast<std::int64_t>(in.tellg());
    unsigned char h[54] = {};
    in.seekg(0);
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const std::int64_t got = in.gcount();
    if (got < 2 || h[0] != 'B' || h[1] != 'M') return {};
    if (got < 26) return "shorter than a BMP header";
    const std::int64_t pixelOffset = littleEndian(h + 10, 4);
    const std::uint32_t infoSize = littleEndian(h + 14, 4);
    std::int64_t width = 0, height = 0, bits = 0, compression = 0;
    if (infoSize == 12) {
        width = static_cast<std::int16_t>(littleEndian(h + 18, 2));
        height = static_cast<std::int16_t>(littleEndian(h + 20, 2));
        bits = littleEndian(h + 24, 2);
    } else if (got >= 34) {
        width = static_cast<std::int32_t>(littleEndian(h + 18, 4));
        height = static_cast<std::int32_t>(littleEndian(h + 22, 4));
        bits = littleEndian(h + 28, 2);
        compression = littleEndian(h + 30, 4);
    }
    height = height < 0 ? -height : height;
    const bool rows = compression == 0 || compression == 3 || compression == 6;
    // The declared sizes may multiply beyond 64 bits: such a product is more than any file holds.
    std::int64_t rowBytes = 0, pixelBytes = 0, needed = 0;
    const bool tooLarge = __builtin_mul_overflow(width, bits, &rowBytes) ||
                          __builtin_mul_overflow((rowBytes + 31) / 32 * 4, height, &pixelBytes) ||
                          __builtin_add_overflow(pixelOffset, rows ? pixelBytes : 1, &needed);
    if (width <= 0 || (!tooLarge && fileBytes >= needed)) return {};
    return "its header declares " + std::to_string(width) + " x " + std::to_string(height) + " pixels of " +
           std::to_string(bits) + " bits from byte " + std::to_string(pixelOffset) + ", the file holds " +
           std::to_string(fileBytes) + " bytes";
}

class BitmapReader final : public FormatReader {
public:
    ImportInputKind inputKind() const override { return ImportInputKind::None; }
    bool timeIncrementFromWindow() const override { return true; }
    bool appliesAmplitudeFactor() const override { return true; }

    HeaderStepResult readHeader(ImportRunState& run) override
    {
        QImage& image = ImageEnIO1.Bitmap;
        // The declared size is checked against the file and the limits before a pixel is read.
        QImageReader reader(QString::fromLocal8Bit(run.InputFilePath.c_str()));
        const QSize declared = reader.size();
        if (declared.isValid() &&
            (declared.width() > BitmapTraceLimit ||
             std::int64_t{declared.width()} * declared.height() > BitmapPixelLimit)) {
            RefuseForeignFile(run.InputFilePath, "an image of " + std::to_string(declared.width()) + " x " +
                                                     std::to_string(declared.height()) + " pixels, more than " +
                                                     std::to_string(BitmapTraceLimit) + " columns or " +
                                                     std::to_string(BitmapPixelLimit) + " pixels");
            return HeaderStepResult::Failed;
        }
        const std::string shortfall = bmpFileShortfall(run.InputFilePath);
        if (!shortfall.empty()) {
            RefuseForeignFile(run.InputFilePath, shortfall);
            return HeaderStepResult::Failed;
        }
        if (!reader.read(&image)) {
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
