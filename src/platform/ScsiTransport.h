#pragma once
// The way SCSI commands reach a tape drive: one command at a time, started and then polled,
// so that the caller can keep the user interface going and abort a command that hangs. The
// program's tape commands (import/ScsiTape.h) run over one of these transports:
//
// - the Linux SCSI generic driver: a drive is a node /dev/sgN whose device type in sysfs is
//   1 (sequential access); commands go through the sg driver's asynchronous interface
//   (write the request, poll, read the answer), each with a time limit of its own;
// - a fake drive on files (platform/FakeTapeDrive.h) for tests and for trying the tape window
//   without hardware: the environment variable QUODAX_FAKE_TAPE names its folder.
//
// Adapters are numbered from 0 in the order of the system's SCSI hosts, targets by their
// target id on the host.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class ScsiDataDirection { None, In, Out };

// One command: its descriptor block and its data.
struct ScsiCommand {
    std::array<std::uint8_t, 16> Cdb{};
    int CdbLength = 6;
    ScsiDataDirection Direction = ScsiDataDirection::None;
    std::uint8_t* Data = nullptr;
    std::size_t DataLength = 0;
    int TimeLimitMs = 0; // 0: the transport's own
};

// How a command stands (the codes of the request status).
enum class ScsiState : std::uint8_t {
    Pending = 0,
    Completed = 1,
    Aborted = 2,
    AbortFailed = 3,
    Error = 4,   // sense data tell why
    NotSent = 5, // no device at the address, or the request could not be handed over
};

class ScsiTransport {
public:
    virtual ~ScsiTransport() = default;
    // The pass-through driver exists at all.
    virtual bool installed() const = 0;
    virtual int hostAdapterCount() const = 0;
    // Starts cmd on a target of an adapter; Pending, or how it ended at once.
    virtual ScsiState start(int adapter, int target, const ScsiCommand& cmd) = 0;
    // The state of the command started last.
    virtual ScsiState poll() = 0;
    // Byte 2 of the sense data of the last command that ended in Error (sense key with the
    // filemark 0x80, end-of-medium 0x40 and incorrect-length 0x20 bits).
    virtual std::uint8_t senseByte2() const = 0;
    // Asks that the pending command end; poll then tells Aborted (or AbortFailed).
    virtual void abort() = 0;
    // A drive that was found but could not be opened: the text for the user, else empty.
    virtual std::string accessProblem() const { return {}; }
};

// The folder that stands for /sys (tests point it elsewhere).
inline std::string ScsiSysfsRoot = "/sys";
// The folder of the device nodes (/dev; tests point it elsewhere).
inline std::string ScsiDeviceRoot = "/dev";

// The Linux SCSI generic transport.
std::unique_ptr<ScsiTransport> MakeScsiGenericTransport();

// The transport the tape commands use: the installed maker (tests), else the fake drive named
// by QUODAX_FAKE_TAPE, else the SCSI generic transport.
std::unique_ptr<ScsiTransport> MakeScsiTransport();
using ScsiTransportMaker = std::function<std::unique_ptr<ScsiTransport>()>;
// Replaces the maker (tests); an empty one restores the default.
void SetScsiTransportMaker(ScsiTransportMaker maker);
