#pragma once
// SCSI tape commands of the tape input window. TASPI32 finds a sequential-access drive among
// the host adapters and targets and executes one command at a time over a transport
// (platform/ScsiTransport.h): it polls the command while the user interface keeps running,
// aborts it when the window's break button is down, and ends it after a time limit. TSCSITape
// builds the SCSI-2 sequential-access commands on top of it.
//
// Results of a command: 0 completed, 8 aborted (break), 9 not sent, no answer within the time
// limit, an abort that failed, or a second command while one is pending; otherwise byte 2 of
// the sense data (sense key in bits 0..3, filemark 0x80, end of medium 0x40, incorrect length
// 0x20).

#include "platform/ScsiTransport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

inline constexpr int ScsiResultAborted = 8;
inline constexpr int ScsiResultFailed = 9;
inline constexpr int ScsiResultFilemark = 128;

// The vendor and product identification of the drive last asked (INQUIRY bytes 8..31).
inline std::string TapeDeviceName;
// The tape window's break button is down: the pending command is aborted.
inline bool TapeBreakDown = false;
// The longest a command may take before it is ended with result 9 (a rewind or a space over
// many files of a long cartridge takes minutes).
inline int ScsiCommandTimeLimitMs = 600000;

// Waits ms milliseconds on the steady clock, letting the user interface run meanwhile.
void ScsiWait(int ms);

class TASPI32 {
public:
    TASPI32();
    bool ASPIInstalled() const { return fASPIInstalled; }
    int NumHostAdapters() const { return fNumHostAdapters; }
    int ActiveAdapter() const { return fActiveAdapter; }
    // The peripheral device type of a target of the active adapter (INQUIRY); -1 when the
    // command failed. Sets TapeDeviceName.
    int DetectDevice(int scsiId);
    // The first sequential-access target over all adapters; -1 when there is none.
    int FindTape();
    // Executes one command (Command 2 writes Buflen bytes from Buffer, any other reads them
    // into it); the result codes above.
    int ASPI_Exec(int aspiId, std::uint8_t* buffer, std::size_t buflen, int command, const std::uint8_t* cdb,
                  int cdbLen);
    // Aborts the pending command, then waits ScsiWaitMs.
    void Abort();
    // A command is pending.
    bool Busy() const { return busy_; }
    // A drive that exists but cannot be opened: the text for the user.
    std::string AccessProblem() const { return transport_->accessProblem(); }

private:
    std::unique_ptr<ScsiTransport> transport_;
    bool fASPIInstalled = false;
    int fNumHostAdapters = 0;
    int fActiveAdapter = 0;
    bool busy_ = false;
};

class TSCSITape {
public:
    TSCSITape();
    // Rewinds without waiting.
    ~TSCSITape();
    TSCSITape(const TSCSITape&) = delete;
    TSCSITape& operator=(const TSCSITape&) = delete;

    // -1 no SCSI pass-through driver, -2 no host adapter, -3 no tape drive; else 0 with SCSIid
    // the drive's target.
    int Open();
    int ReadBlock(std::uint8_t* data, std::size_t maxLen, std::size_t& readLen);
    // -1 without a command when dataLen exceeds the block size set.
    int WriteBlock(const std::uint8_t* data, std::size_t dataLen);
    int WriteFileMark();
    int FlushWrite();
    void SetBlockSize(int newBlockSize);
    int LoadMedium();
    int UnloadMedium();
    // Spaces over count filemarks (negative: backwards), repeated while a filemark is reported,
    // then waits ScsiWaitMs.
    int SkipFMForward(int count);
    int Rewind(bool waiting);
    int TestUnitready();
    int GenerateModeSenseCommand();

    TASPI32& TapeASPI() { return *aspi_; }
    int SCSIid = -1;

private:
    int exec(std::array<std::uint8_t, 6> cdb, std::uint8_t* data = nullptr, std::size_t length = 0, int command = 0);

    std::unique_ptr<TASPI32> aspi_;
    int fBLocksize = 0;
};
