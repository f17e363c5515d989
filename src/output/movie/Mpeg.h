#pragma once
// The movie writer: a series of pictures as an MPEG-1 video file. Open starts the stream with
// the picture size, quantiser scale, prediction tolerance and picture rate; pictures are added
// as I pictures or as P pictures predicted from the previous one; Keep repeats the last
// picture to stretch it in time; Close ends the stream.

#include "output/movie/MpegImage.h"
#include "output/movie/MpegStream.h"

#include <QImage>

#include <ostream>

// Picture rates; the stream's picture rate code is the ordinal + 1.
enum TBaseFrequency { bf2397hz, bf24hz, bf25hz, bf2997hz, bf30hz, bf50hz, bf5994hz, bf60hz };

// Whole pictures per second of a picture rate.
int FramesPerSecond(TBaseFrequency f);

class TMpeg {
public:
    TMpeg() = default;

    // Starts the movie. Raises EMpegError (the initialisation failed) for a width or height
    // outside 1..4095, a quantiser scale outside 1..31 or a movie that is open already.
    void Open(int Width, int Height, int Quantization, int Tolerance, TBaseFrequency BaseFreq, std::ostream& OutStream);
    // An I picture. A picture of another size than the movie shows "bitmap size has been
    // changed during MPEG generation" and sets Error; nothing is written then.
    void AddIImage(const QImage& bm, bool& Error);
    // A P picture predicted from the previous picture; another size raises EMpegError.
    void AddPImage(const QImage& bm, bool& Error);
    void Keep(int nframes);
    // Ends the stream (end code, buffer flushed); nothing when it is not open.
    void Close();

    bool IsOpen() const { return initialized; }
    int FrameCount() const { return frameCnt; }
    int Width() const { return im1.Width(); }
    int Height() const { return im1.Height(); }

private:
    void CheckOpen() const;

    TMpegImage im1, im2;
    TMpegStream mps;
    bool initialized = false;
    int pquantization = 0;
    int ptolerance = 0;
    int frameCnt = 0;
    int frameSec = 24;
};
