#pragma once
// The movie pictures of the 3D window go to the movie recording through this interface over
// the movie writer; the movie-record window owns the writer and the controls below. Tests use
// a recording writer.

#include <QImage>

#include <functional>

class MovieFrameWriter {
public:
    virtual ~MovieFrameWriter() = default;
    // Opens the movie for pictures of width x height pixels; rateOrdinal is the ordinal of the
    // picture rate (1: 24 Hz), tolerance the bit-rate tolerance, quantizer 1..16.
    virtual void Open(int width, int height, int rateOrdinal, int tolerance, int quantizer) = 0;
    // An intra-coded or a predicted picture; error is set when it does not fit the movie.
    virtual void AddIImage(const QImage& picture, bool& error) = 0;
    virtual void AddPImage(const QImage& picture, bool& error) = 0;
    // The last picture repeated count more times.
    virtual void Keep(int count) = 0;
};

// The controls of the movie-record window that the capture reads and sets.
struct MovieRecordControls {
    bool Record = false;  // MPEGRecord down: a recording runs
    bool Play = false;    // MPEGPlay down: every new picture is added
    int ActSlide = 0;     // MPEGActSlide: number of the next picture
    bool MJPEGOnly = false;
    int Frequency = 0;    // MPEGFrequency item: "24 Hz", "12 Hz", "8 Hz", "4 Hz", "2 Hz", "1 Hz"
    int Quant = 0;        // tbQuant position 0..7
    MovieFrameWriter* Writer = nullptr;
    std::function<void()> Stop; // MPEGStopClick: stops the recording and closes the movie file
};

// The picture rate ordinal of 24 pictures per second and the tolerance the 3D window opens
// its movies with.
inline constexpr int MovieRate24Hz = 1;
inline constexpr int MovieTolerance = 2000;

// One picture into the movie: its size raised to multiples of 16 (white beyond the picture);
// with Play down it is added (intra-coded for slides 10, 20, ... or MJPEGOnly, else predicted),
// the slide counted on and kept by the frequency's repeats; with Play up the movie is opened
// at that size. True when the picture did not fit the movie (the recording must end).
bool AddMovieFrame(MovieRecordControls& movie, const QImage& picture);
