#pragma once
// A tape drive on files, answering the SCSI commands of the tape window as a sequential-access
// drive would: the tape holds tape files of 1024-byte blocks (a file's last block filled up
// with zeros), each ended by a filemark, then the end of the recorded data.
//
//   READ(6)            the next block; at a filemark: sense byte 0x80 (FILEMARK, no sense),
//                      the tape then stands after it; at the end of the data: sense key 8
//   SPACE filemarks    forward: to the start of the file after the n-th filemark; backward
//                      (negative count): to the end of the file before the n-th filemark
//                      back; beyond the data: sense key 8, before the start: 0x40 (EOM)
//   REWIND, LOAD, UNLOAD, TEST UNIT READY, MODE SENSE, MODE SELECT, INQUIRY (device type 1),
//   WRITE(6) (overwrites or appends a block), WRITE FILEMARKS (ends the file there)
// Unloaded, every command but INQUIRY and LOAD answers sense key 2 (not ready); an unknown
// command sense key 5. Tests can delay the commands, hang one, or make one fail with a sense
// byte, and see every descriptor block sent.
//
// As a developer option the environment variable QUODAX_FAKE_TAPE names a folder whose files,
// in the order of their names, are the tape files 1, 2, ... (file 0, before the first
// filemark, is empty).

#include "platform/ScsiTransport.h"

#include <chrono>
#include <map>
#include <memory>
#include <vector>

inline constexpr std::size_t FakeTapeBlockSize = 1024;

// The tape and the drive's state, shared between the test and the transport.
struct FakeTape {
    std::vector<std::vector<std::uint8_t>> Files; // each a whole number of blocks
    std::size_t File = 0;   // position: file (0-based) ...
    std::size_t Block = 0;  // ... and block within it
    bool Loaded = true;
    bool Installed = true;  // the pass-through driver exists
    int Adapters = 1;
    int TapeTarget = 3;     // the drive's target id on adapter 0
    std::uint8_t DeviceType = 1;
    int DelayMs = 0;        // every command takes this long
    bool Hang = false;      // the next command never ends (until it is aborted)
    bool AbortFails = false;
    std::map<int, std::uint8_t> FailWithSense; // command number (from 0) -> sense byte 2
    int Commands = 0;       // commands started
    std::vector<std::vector<std::uint8_t>> Sent; // the descriptor blocks, in order

    // Adds a tape file of the bytes, cut into blocks.
    void addFile(const std::vector<std::uint8_t>& bytes);
};

std::unique_ptr<ScsiTransport> MakeFakeTapeDrive(std::shared_ptr<FakeTape> tape);
// The tape of a folder's files (see above).
std::unique_ptr<ScsiTransport> MakeFakeTapeDriveFromFolder(const std::string& folder);
