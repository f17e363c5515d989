// The Linux SCSI generic transport: commands written to /dev/sgN as sg_io_hdr requests and
// their answers read back when poll() says they are there, so that nothing blocks.

#include "platform/FakeTapeDrive.h"
#include "platform/ScsiTransport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <scsi/sg.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int DefaultTimeLimitMs = 600000; // a rewind of a long cartridge takes minutes

// The numbers stay -1 until ParseAddress fills them; start() finds a drive by comparing them.
struct GenericNode {
    std::string name; // "sg3"
    int host = -1, target = -1, lun = -1;
};

// "H:C:T:L" of a SCSI device's sysfs name.
bool ParseAddress(const std::string& text, GenericNode& node)
{
    // All four numbers must be read before node is changed. "2:0:3:0" gives host 2, target 3, lun
    // 0; the second number, the channel, is read but not kept.
    int h = 0, c = 0, t = 0, l = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d:%d", &h, &c, &t, &l) != 4) return false;
    node.host = h;
    node.target = t;
    node.lun = l;
    return true;
}

// Runs one request at a time: start() hands it over, poll() collects the answer and abort() gives
// it up, with state_ telling which step was reached. The request's buffers are members because the
// driver still uses the sense buffer after start() has returned. The caller's data buffer must
// likewise stay valid until the command ends.
class ScsiGenericTransport final : public ScsiTransport {
public:
    ScsiGenericTransport()
    {
        // The system is scanned once, here; a drive that appears later needs a new transport.
        // Hosts are counted even when the sg driver is absent.
        std::error_code ec;
        const fs::path generic = fs::path(ScsiSysfsRoot) / "class/scsi_generic";
        installed_ = fs::is_directory(generic, ec);
        for (const auto& e : fs::directory_iterator(fs::path(ScsiSysfsRoot) / "class/scsi_host", ec)) {
            int h = 0;
            if (std::sscanf(e.path().filename().c_str(), "host%d", &h) == 1) hosts_.push_back(h);
        }
        // Directory order is arbitrary, and an adapter number is an index into this list. Sorting
        // as numbers puts host10 after host2: with hosts 0, 2 and 10, adapter 1 is host 2.
        std::sort(hosts_.begin(), hosts_.end());
        if (!installed_) return;
        for (const auto& e : fs::directory_iterator(generic, ec)) {
            GenericNode node;
            node.name = e.path().filename().string();
            // In sysfs "device" is a link to the SCSI device's folder, whose name is the address.
            // A node whose link cannot be resolved or parsed is left out.
            const fs::path device = fs::canonical(e.path() / "device", ec);
            if (ec || !ParseAddress(device.filename().string(), node)) {
                ec.clear();
                continue;
            }
            nodes_.push_back(node);
        }
    }
    ~ScsiGenericTransport() override
    {
        for (auto& [name, fd] : open_)
            if (fd >= 0) ::close(fd);
    }

    bool installed() const override { return installed_; }
    int hostAdapterCount() const override { return static_cast<int>(hosts_.size()); }

    ScsiState start(int adapter, int target, const ScsiCommand& cmd) override
    {
        // Set first, so each early return below, and any poll() after it, reports NotSent.
        state_ = ScsiState::NotSent;
        if (adapter < 0 || adapter >= hostAdapterCount()) return state_;
        const GenericNode* node = nullptr;
        // The adapter index is turned into the system's host number; only logical unit 0 of a
        // target is addressed.
        for (const GenericNode& n : nodes_)
            if (n.host == hosts_[static_cast<std::size_t>(adapter)] && n.target == target && n.lun == 0) node = &n;
        if (!node) return state_;
        fd_ = openNode(node->name);
        if (fd_ < 0) return state_;

        std::memset(&header_, 0, sizeof header_);
        // Copied so that cmdp points to bytes this object owns and not into the caller's command.
        cdb_ = cmd.Cdb;
        header_.interface_id = 'S';
        header_.dxfer_direction = cmd.Direction == ScsiDataDirection::In    ? SG_DXFER_FROM_DEV
                                  : cmd.Direction == ScsiDataDirection::Out ? SG_DXFER_TO_DEV
                                                                            : SG_DXFER_NONE;
        header_.cmd_len = static_cast<unsigned char>(cmd.CdbLength);
        header_.cmdp = cdb_.data();
        header_.mx_sb_len = sizeof sense_;
        header_.sbp = sense_;
        // Without a data phase both length and pointer are cleared, whatever the caller left in
        // the command.
        header_.dxfer_len = static_cast<unsigned>(cmd.Direction == ScsiDataDirection::None ? 0 : cmd.DataLength);
        header_.dxferp = cmd.Direction == ScsiDataDirection::None ? nullptr : cmd.Data;
        // In milliseconds, as the sg driver expects.
        header_.timeout = static_cast<unsigned>(cmd.TimeLimitMs > 0 ? cmd.TimeLimitMs : DefaultTimeLimitMs);
        // The write only queues the request; its result comes later through read(). Anything but a
        // full header written leaves the state at NotSent.
        if (::write(fd_, &header_, sizeof header_) != static_cast<ssize_t>(sizeof header_)) return state_;
        state_ = ScsiState::Pending;
        return state_;
    }

    ScsiState poll() override
    {
        if (state_ != ScsiState::Pending) return state_;
        pollfd p{fd_, POLLIN, 0};
        // A time limit of 0 makes this a mere look: with no answer ready the command stays Pending
        // and the caller asks again.
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return state_;
        sg_io_hdr_t answer{};
        answer.interface_id = 'S';
        // This read also fills sense_ and, for an inbound command, the caller's buffer, through
        // the pointers given in start().
        if (::read(fd_, &answer, sizeof answer) < 0) {
            state_ = ScsiState::AbortFailed;
            return state_;
        }
        if ((answer.info & SG_INFO_OK_MASK) == SG_INFO_OK) {
            state_ = ScsiState::Completed;
        } else if (answer.sb_len_wr > 2) {
            // Byte 2 is the third byte, so at least three must have been written. It is copied
            // because sense_ is reused by the next command.
            senseByte2_ = sense_[2];
            state_ = ScsiState::Error;
        } else {
            // A failure without usable sense data has no cause to report, so it is kept apart from
            // Error.
            state_ = ScsiState::AbortFailed;
        }
        return state_;
    }

    std::uint8_t senseByte2() const override { return senseByte2_; }

    void abort() override
    {
        if (state_ != ScsiState::Pending) return;
        // The sg driver has no abort of one request: the node is closed, which lets the
        // kernel drop the answer, and opened anew for the next command.
        for (auto& [name, fd] : open_)
            if (fd == fd_) {
                ::close(fd);
                // The entry stays in the map with -1, which tells openNode to open the node again.
                fd = -1;
            }
        fd_ = -1;
        // From here poll() returns Aborted at once and no longer touches the closed descriptor.
        state_ = ScsiState::Aborted;
    }

    std::string accessProblem() const override { return accessProblem_; }

private:
    // Returns the node's descriptor, opened once and reused for later commands. A failed open is
    // stored as -1, so the next command tries again; the reason is left for accessProblem().
    int openNode(const std::string& name)
    {
        auto it = open_.find(name);
        if (it != open_.end() && it->second >= 0) return it->second;
        const std::string path = ScsiDeviceRoot + "/" + name;
        // Read-write because requests are written and answers read. O_NONBLOCK keeps the open and
        // later calls from waiting.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0 && (errno == EACCES || errno == EPERM))
            accessProblem_ = "the tape drive " + path + " cannot be opened - it needs read-write access to " + path;
        else if (fd < 0)
            accessProblem_ = "the tape drive " + path + " cannot be opened - " + std::strerror(errno);
        open_[name] = fd;
        return fd;
    }

    bool installed_ = false;
    std::vector<int> hosts_;
    std::vector<GenericNode> nodes_;
    // Descriptors by node name, owned here and closed by the destructor; -1 means not open.
    std::map<std::string, int> open_;
    // The descriptor of the current command, borrowed from open_.
    int fd_ = -1;
    sg_io_hdr_t header_{};
    // Holds 16 bytes, so a command's CdbLength must not exceed that.
    std::array<std::uint8_t, 16> cdb_{};
    std::uint8_t sense_[32] = {};
    std::uint8_t senseByte2_ = 0;
    ScsiState state_ = ScsiState::NotSent;
    std::string accessProblem_;
};

ScsiTransportMaker& InstalledMaker()
{
    static ScsiTransportMaker maker;
    return maker;
}

} // namespace

std::unique_ptr<ScsiTransport> MakeScsiGenericTransport() { return std::make_unique<ScsiGenericTransport>(); }

std::unique_ptr<ScsiTransport> MakeScsiTransport()
{
    // A maker comes before the environment. The variable set to an empty text counts as not set,
    // and the real driver is used.
    if (InstalledMaker()) return InstalledMaker()();
    if (const char* fake = std::getenv("QUODAX_FAKE_TAPE"); fake && *fake) return MakeFakeTapeDriveFromFolder(fake);
    return MakeScsiGenericTransport();
}

void SetScsiTransportMaker(ScsiTransportMaker maker) { InstalledMaker() = std::move(maker); }
