/*
 * Drives a SCSI tape with six-byte commands. TSCSITape fills in the command bytes and hands them
 * to ASPI_Exec, which starts them on the transport and polls until they end, the break flag is set
 * or the time limit passes. User interface events are handled during that polling and during
 * ScsiWait, so other code can run in the middle of a command; busy_ makes a command started that
 * way fail at once. Open has to succeed before the tape is used, since it sets the target and
 * leaves the active adapter on the one where the drive was found.
 */
#include "import/ScsiTape.h"

#include "base/Progress.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

void ScsiWait(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        PumpEvents();
        // The sleep is cut to the time left, so the last step does not overrun the end by up to 10
        // ms.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(10), end - std::chrono::steady_clock::now()));
    }
}

TASPI32::TASPI32() : transport_(MakeScsiTransport())
{
    fASPIInstalled = transport_->installed();
    fNumHostAdapters = fASPIInstalled ? transport_->hostAdapterCount() : 0;
}

int TASPI32::DetectDevice(int scsiId)
{
    std::uint8_t answer[32] = {};
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, 0x20, 0};
    const int result = ASPI_Exec(scsiId, answer, sizeof answer, 0, cdb, 6);
    // The name is taken before the result is looked at, so a failed inquiry also replaces the
    // earlier name.
    TapeDeviceName.assign(reinterpret_cast<const char*>(answer + 8), 24);
    if (result != 0) return -1;
    // The low five bits of the first inquiry byte are the device type; FindTape looks for 1,
    // sequential access.
    return answer[0] & 0x1F;
}

int TASPI32::FindTape()
{
    for (int adapter = 0; adapter < fNumHostAdapters; ++adapter) {
        // Set before asking, because ASPI_Exec sends to the active adapter. On success it stays on
        // the adapter of the drive found.
        fActiveAdapter = adapter;
        for (int target = 0; target <= 7; ++target)
            if (DetectDevice(target) == 1) return target;
    }
    return -1;
}

int TASPI32::ASPI_Exec(int aspiId, std::uint8_t* buffer, std::size_t buflen, int command, const std::uint8_t* cdb,
                       int cdbLen)
{
    // One command at a time: a click that arrives while one is pending starts nothing.
    if (busy_) return ScsiResultFailed;
    ScsiCommand cmd;
    for (int k = 0; k < cdbLen && k < 16; ++k) cmd.Cdb[static_cast<std::size_t>(k)] = cdb[k];
    cmd.CdbLength = cdbLen;
    // A length of 0 means no data phase, whatever the command argument says.
    cmd.Direction = buflen == 0 ? ScsiDataDirection::None : command == 2 ? ScsiDataDirection::Out : ScsiDataDirection::In;
    cmd.Data = buffer;
    cmd.DataLength = buflen;
    cmd.TimeLimitMs = ScsiCommandTimeLimitMs;

    busy_ = true;
    ScsiState state = transport_->start(fActiveAdapter, aspiId, cmd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScsiCommandTimeLimitMs);
    bool timedOut = false;
    while (state == ScsiState::Pending) {
        PumpEvents();
        if (TapeBreakDown) {
            // busy_ is still true here, so events handled during the waits in Abort cannot start
            // another command.
            Abort();
            state = transport_->poll();
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            transport_->abort();
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        state = transport_->poll();
    }
    busy_ = false;
    if (timedOut) {
        char text[160];
        std::snprintf(text, sizeof text, "the SCSI command %02X did not end within %d s and was aborted", cdb[0],
                      ScsiCommandTimeLimitMs / 1000);
        ShowErrorOK(text);
        return ScsiResultFailed;
    }
    switch (state) {
    case ScsiState::Completed: return 0;
    case ScsiState::Aborted: return ScsiResultAborted;
    case ScsiState::Error: return transport_->senseByte2();
    default: return ScsiResultFailed;
    }
}

void TASPI32::Abort()
{
    transport_->abort();
    // Gives the transport up to 50 waits of 100 ms, about 5 s, to end the command. The caller
    // polls once more for the final state.
    for (int k = 0; k < 50 && transport_->poll() == ScsiState::Pending; ++k) ScsiWait(100);
    ScsiWait(ScsiWaitMs);
}

TSCSITape::TSCSITape() : aspi_(std::make_unique<TASPI32>()) {}

TSCSITape::~TSCSITape()
{
    // Runs while aspi_ still exists, as members are destroyed after this body. The command returns
    // before the tape has reached its start.
    if (SCSIid >= 0) Rewind(false);
}

int TSCSITape::Open()
{
    if (!aspi_->ASPIInstalled()) return -1;
    if (aspi_->NumHostAdapters() < 1) return -2;
    const int id = aspi_->FindTape();
    if (id < 0) return -3;
    SCSIid = id;
    return 0;
}

int TSCSITape::exec(std::array<std::uint8_t, 6> cdb, std::uint8_t* data, std::size_t length, int command)
{
    return aspi_->ASPI_Exec(SCSIid, data, length, command, cdb.data(), 6);
}

int TSCSITape::ReadBlock(std::uint8_t* data, std::size_t maxLen, std::size_t& readLen)
{
    readLen = maxLen;
    return exec({0x08, 0x01, 0, 0, 0x01, 0}, data, maxLen);
}

int TSCSITape::WriteBlock(const std::uint8_t* data, std::size_t dataLen)
{
    // The block size starts at 0, so data of any length is refused until SetBlockSize has been
    // called.
    if (dataLen > static_cast<std::size_t>(fBLocksize)) return -1;
    // The command interface takes a writable buffer, so the caller's constant data is copied.
    std::vector<std::uint8_t> copy(data, data + dataLen);
    return exec({0x0A, 0x01, 0, 0, 0x01, 0}, copy.data(), copy.size(), 2);
}

int TSCSITape::WriteFileMark() { return exec({0x10, 0x01, 0, 0, 0x01, 0}); }
// Writing zero filemarks makes the drive put its buffered blocks on the tape without adding a
// mark.
int TSCSITape::FlushWrite() { return exec({0x10, 0, 0, 0, 0, 0}); }

void TSCSITape::SetBlockSize(int newBlockSize)
{
    if (SCSIid < 0) return;
    fBLocksize = newBlockSize;
    // A four-byte mode header followed by an eight-byte block descriptor, whose last three bytes
    // hold the block length, high byte first: 1024 gives 00 04 00.
    std::uint8_t data[12] = {0, 0, 0x10, 0x08, 0, 0, 0, 0, 0,
                             static_cast<std::uint8_t>(newBlockSize >> 16), static_cast<std::uint8_t>(newBlockSize >> 8),
                             static_cast<std::uint8_t>(newBlockSize)};
    exec({0x15, 0, 0, 0, 0x0C, 0}, data, sizeof data, 2);
}

int TSCSITape::LoadMedium() { return SCSIid < 0 ? ScsiResultFailed : exec({0x1B, 0, 0, 0, 0x01, 0}); }
int TSCSITape::UnloadMedium() { return SCSIid < 0 ? ScsiResultFailed : exec({0x1B, 0, 0, 0, 0, 0}); }

int TSCSITape::SkipFMForward(int count)
{
    int result = ScsiResultFailed;
    if (SCSIid >= 0) {
        // The count is a 24-bit two's complement number: -1 becomes 0xFFFFFF, sent as FF FF FF.
        const std::uint32_t c = count < 0 ? (1u << 24) - static_cast<std::uint32_t>(-count) : static_cast<std::uint32_t>(count);
        const std::array<std::uint8_t, 6> cdb = {0x11, 0x01, static_cast<std::uint8_t>(c >> 16),
                                                 static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 0};
        do
            result = exec(cdb);
        while (result == ScsiResultFilemark);
    }
    ScsiWait(ScsiWaitMs);
    return result;
}

int TSCSITape::Rewind(bool waiting)
{
    const int result = exec({0x01, static_cast<std::uint8_t>(waiting ? 0 : 1), 0, 0, 0, 0});
    ScsiWait(ScsiWaitMs);
    return result;
}

int TSCSITape::TestUnitready() { return exec({0x00, 0x01, 0, 0, 0, 0}); }

int TSCSITape::GenerateModeSenseCommand()
{
    std::vector<std::uint8_t> buffer(8192);
    return exec({0x1A, 0, 0, 0, 0xFF, 0}, buffer.data(), 255);
}
