#include "output/movie/Mpeg.h"

#include "platform/MessageDialogs.h"

#include <utility>

namespace {
void CheckPixelFormat(const QImage& bm)
{
    switch (bm.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888: return;
    default: throw EMpegError("bitmap must have 24 or 32 bit");
    }
}
} // namespace

int FramesPerSecond(TBaseFrequency f)
{
    // Indexed by the enum's ordinal; fractional rates round up, so bf2997hz gives 30.
    static constexpr int perSecond[] = {24, 24, 25, 30, 30, 50, 60, 60};
    return perSecond[static_cast<int>(f)];
}

void TMpeg::CheckOpen() const
{
    if (!initialized) throw EMpegError("MPEG-file not initialised");
}

void TMpeg::Open(int Width, int Height, int Quantization, int Tolerance, TBaseFrequency BaseFreq,
                 std::ostream& OutStream)
{
    // A quantiser scale of 0 would divide every AC coefficient by 0.
    if (Width < 1 || Width > 4095 || Height < 1 || Height > 4095 || Quantization < 1 || Quantization > 31 ||
        initialized)
        throw EMpegError("initialisation of the MPEG-file failed - please check the input parameters");
    im1.SetSize(Width, Height);
    im2.SetSize(Width, Height);
    mps.AssignStream(OutStream);
    mps.WriteSequenceHeader(Width, Height, static_cast<int>(BaseFreq) + 1);
    mps.WriteGopHeader(0, 1);
    pquantization = Quantization;
    ptolerance = Tolerance;
    frameSec = FramesPerSecond(BaseFreq);
    frameCnt = 0;
    initialized = true;
}

void TMpeg::AddIImage(const QImage& bm, bool& Error)
{
    Error = false;
    CheckOpen();
    if (bm.width() != im1.Width() || bm.height() != im1.Height()) {
        ShowErrorAbort("bitmap size has been changed during MPEG generation");
        Error = true;
        return;
    }
    CheckPixelFormat(bm);
    im1.AssignBMP(bm);
    if (frameCnt > frameSec) mps.WriteGopHeader(frameCnt, frameSec);
    im1.EncodeIMPEG(pquantization, true, mps);
    ++frameCnt;
}

void TMpeg::AddPImage(const QImage& bm, bool&)
{
    CheckOpen();
    if (bm.width() != im1.Width() || bm.height() != im1.Height())
        throw EMpegError("bitmap size differs from the MPEG-file's picture size");
    // Checked before the swap, as a throw after it would leave the older picture in im1.
    CheckPixelFormat(bm);
    std::swap(im1, im2);
    im1.AssignBMP(bm);
    im1.EncodePMPEG(pquantization, ptolerance, im2, mps);
    ++frameCnt;
}

void TMpeg::Keep(int nframes)
{
    if (nframes <= 0) return;
    CheckOpen();
    mps.ReplicatePicture(im1.Blocks(), nframes);
    frameCnt += nframes;
}

void TMpeg::Close()
{
    if (!initialized) return;
    // Cleared first, so a second Close does nothing even if these writes throw.
    initialized = false;
    mps.WriteEnd();
    mps.Flush();
}
