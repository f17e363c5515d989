/*
 * Byte-level helpers for the readers: they all move the one position of the run's InputFile, so
 * the order of calls decides which bytes come next.
 */
#include "import/FormatReaders.h"

#include "base/SharedState.h"

#include <algorithm>

ImportRunState::ImportRunState() = default;

bool ReadRawBytes(ImportRunState& run, std::size_t offset, std::size_t count)
{
    // Grows only: offset 240 with count 1000 needs 1240 bytes, and a longer buffer keeps its size
    // and older bytes beyond.
    if (run.RawBuffer.size() < offset + count) run.RawBuffer.resize(offset + count);
    return run.InputFile.readBytes(run.RawBuffer.data() + offset, count) == count;
}

const std::uint8_t* TakeRawBytes(ImportRunState& run, std::size_t count)
{
    if (count == 0) return run.RawBuffer.data();
    // The fallback below reads from the current position, so a null here must have left it
    // unmoved.
    if (const std::uint8_t* bytes = run.InputFile.nextBufferedBytes(count)) return bytes;
    return ReadRawBytes(run, 0, count) ? run.RawBuffer.data() : nullptr;
}

void SkipInputBytes(ImportRunState& run, std::int64_t count)
{
    if (count <= 0 || !run.InputFile.isOpen()) return;
    run.InputFile.seek(run.InputFile.bytePosition() + count);
}

bool SkipTraceBytes(ImportRunState& run, std::int64_t count)
{
    SkipInputBytes(run, count);
    // Ending exactly at the end is still a whole trace: from 900 of 1000 bytes, skipping 100
    // passes, 101 fails.
    if (run.InputFile.bytePosition() <= run.InputBytes) return true;
    SetIOResult(IoReadPastEnd);
    return false;
}

void FillPlainTraceHeader(const ImportRunState& run, std::int16_t marker)
{
    // Fields not assigned below keep what the shared header already held.
    TraceHeader& h = CurrentTraceHeader;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = SamplesPerTrace;
    h.FieldRecordNo = 0;
    h.EnsembleNo = 1;
    h.ExtraInt1 = h.ExtraInt2 = h.ExtraInt3 = 0;
    h.Marker = marker;
    h.TimeDelay = 0.0f;
    h.ShotZ = h.Distance = h.ShotX = h.ShotY = h.ReceiverX = h.ReceiverY = h.CMPX = h.CMPY = h.ReceiverZ = 0.0;
}
