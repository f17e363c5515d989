/*
 * Emulates a SCSI tape drive on a FakeTape held in memory. start() carries a command out at once
 * but keeps its result back, and poll() hands it over when the delay has passed, unless the
 * command hangs or is aborted. The position, File and Block, lies in the shared FakeTape, so
 * whoever else holds the tape sees it move.
 */
#include "platform/FakeTapeDrive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

void FakeTape::addFile(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> file = bytes;
    // Rounds up to whole blocks, the rest filled with zeros: one byte more than a block makes two
    // blocks. An empty file keeps no block and reads as a filemark at once.
    const std::size_t blocks = (file.size() + FakeTapeBlockSize - 1) / FakeTapeBlockSize;
    file.resize(blocks * FakeTapeBlockSize, 0);
    Files.push_back(std::move(file));
}

namespace {

constexpr std::uint8_t SenseFilemark = 0x80;
constexpr std::uint8_t SenseEndOfMedium = 0x40;
constexpr std::uint8_t SenseNotReady = 0x02;
constexpr std::uint8_t SenseBlankCheck = 0x08;
constexpr std::uint8_t SenseIllegalRequest = 0x05;

class FakeTapeDrive final : public ScsiTransport {
public:
    explicit FakeTapeDrive(std::shared_ptr<FakeTape> tape) : tape_(std::move(tape)) {}

    bool installed() const override { return tape_->Installed; }
    int hostAdapterCount() const override { return tape_->Installed ? tape_->Adapters : 0; }

    ScsiState start(int adapter, int target, const ScsiCommand& cmd) override
    {
        FakeTape& t = *tape_;
        // A command to another address is neither counted nor recorded, so the numbers in
        // FailWithSense count accepted commands, from 0.
        if (!t.Installed || adapter != 0 || target != t.TapeTarget) return state_ = ScsiState::NotSent;
        const int number = t.Commands++;
        t.Sent.emplace_back(cmd.Cdb.begin(), cmd.Cdb.begin() + cmd.CdbLength);
        started_ = std::chrono::steady_clock::now();
        // Hang is used up here and holds for this one command.
        hanging_ = t.Hang;
        t.Hang = false;
        // An injected failure takes the place of the command, so tape and position stay as they
        // were.
        const auto injected = t.FailWithSense.find(number);
        if (injected != t.FailWithSense.end()) {
            sense_ = injected->second;
            result_ = ScsiState::Error;
        } else {
            result_ = execute(cmd);
        }
        state_ = ScsiState::Pending;
        // With no delay the result is returned from start() itself.
        return poll();
    }

    ScsiState poll() override
    {
        if (state_ != ScsiState::Pending || hanging_) return state_;
        if (std::chrono::steady_clock::now() - started_ < std::chrono::milliseconds(tape_->DelayMs)) return state_;
        state_ = result_;
        return state_;
    }

    std::uint8_t senseByte2() const override { return sense_; }

    void abort() override
    {
        if (state_ != ScsiState::Pending) return;
        // The command was already carried out in start(), so an abort changes the reported state
        // but undoes nothing on the tape.
        state_ = tape_->AbortFails ? ScsiState::AbortFailed : ScsiState::Aborted;
        hanging_ = false;
    }

private:
    ScsiState fail(std::uint8_t sense)
    {
        // The sense byte stays until the next failure, so it has a meaning only after Error.
        sense_ = sense;
        return ScsiState::Error;
    }

    std::size_t blocksOf(std::size_t file) const { return tape_->Files[file].size() / FakeTapeBlockSize; }

    ScsiState execute(const ScsiCommand& cmd)
    {
        FakeTape& t = *tape_;
        const std::uint8_t op = cmd.Cdb[0];
        // INQUIRY and LOAD come before the test of Loaded, since they must work without a loaded
        // tape.
        if (op == 0x12) { // INQUIRY
            if (cmd.Data && cmd.DataLength > 0) {
                std::vector<std::uint8_t> answer(36, 0);
                answer[0] = t.DeviceType;
                const char id[] = "QUODAX  FAKE TAPE DRIVE ";
                std::memcpy(answer.data() + 8, id, 24);
                std::memcpy(cmd.Data, answer.data(), std::min(answer.size(), cmd.DataLength));
            }
            return ScsiState::Completed;
        }
        if (op == 0x1B) { // LOAD / UNLOAD
            // Bit 0 of byte 4 tells load from unload; either one rewinds.
            t.Loaded = (cmd.Cdb[4] & 1) != 0;
            t.File = t.Block = 0;
            return ScsiState::Completed;
        }
        if (!t.Loaded) return fail(SenseNotReady);
        switch (op) {
        case 0x00: // TEST UNIT READY
        case 0x15: // MODE SELECT
            return ScsiState::Completed;
        case 0x1A: // MODE SENSE
            if (cmd.Data) std::memset(cmd.Data, 0, cmd.DataLength);
            return ScsiState::Completed;
        case 0x01: // REWIND
            t.File = t.Block = 0;
            return ScsiState::Completed;
        case 0x08: // READ one block
            if (t.File >= t.Files.size()) return fail(SenseBlankCheck);
            // The end of a file is reported once as a filemark while the position moves on: a file
            // of two blocks takes three reads, and the fourth reads the next file.
            if (t.Block >= blocksOf(t.File)) {
                ++t.File;
                t.Block = 0;
                return fail(SenseFilemark);
            }
            if (cmd.Data)
                std::memcpy(cmd.Data, t.Files[t.File].data() + t.Block * FakeTapeBlockSize,
                            std::min(cmd.DataLength, FakeTapeBlockSize));
            ++t.Block;
            return ScsiState::Completed;
        case 0x0A: { // WRITE one block
            // The position may lie beyond the last file after filemarks or spacing; the files
            // between are added empty.
            if (t.File >= t.Files.size()) t.Files.resize(t.File + 1);
            auto& file = t.Files[t.File];
            // Overwriting a block keeps the blocks after it until a filemark cuts them off.
            file.resize(std::max(file.size(), (t.Block + 1) * FakeTapeBlockSize), 0);
            if (cmd.Data)
                std::memcpy(file.data() + t.Block * FakeTapeBlockSize, cmd.Data,
                            std::min(cmd.DataLength, FakeTapeBlockSize));
            ++t.Block;
            return ScsiState::Completed;
        }
        case 0x10: { // WRITE FILEMARKS
            const int count = cmd.Cdb[4];
            if (count > 0) {
                // A filemark ends the recording here: the current file is cut at the position and
                // later files are dropped. With File 1 and a count of 2, files 0 and 1 remain and
                // the position becomes File 3.
                if (t.File < t.Files.size()) t.Files[t.File].resize(t.Block * FakeTapeBlockSize);
                t.Files.resize(std::min(t.Files.size(), t.File + 1));
                t.File += static_cast<std::size_t>(count);
                t.Block = 0;
            }
            return ScsiState::Completed;
        }
        case 0x11: { // SPACE
            if ((cmd.Cdb[1] & 7) != 1) return fail(SenseIllegalRequest);
            // The count is a signed 24-bit number: FF FF FE gives 0xFFFFFE, and less 0x1000000
            // that is -2.
            std::int32_t count = (cmd.Cdb[2] << 16) | (cmd.Cdb[3] << 8) | cmd.Cdb[4];
            if (count & 0x800000) count -= 0x1000000;
            // Spacing that fails part way keeps the files already passed.
            for (; count > 0; --count) {
                if (t.File >= t.Files.size()) return fail(SenseBlankCheck);
                ++t.File;
                t.Block = 0;
            }
            for (; count < 0; ++count) {
                if (t.File == 0) {
                    t.Block = 0;
                    return fail(SenseEndOfMedium);
                }
                --t.File;
                // Going back stops behind the last block of the earlier file, before its filemark,
                // so the next read reports that filemark.
                t.Block = t.File < t.Files.size() ? blocksOf(t.File) : 0;
            }
            return ScsiState::Completed;
        }
        default:
            return fail(SenseIllegalRequest);
        }
    }

    std::shared_ptr<FakeTape> tape_;
    ScsiState state_ = ScsiState::NotSent;
    ScsiState result_ = ScsiState::Completed;
    std::uint8_t sense_ = 0;
    bool hanging_ = false;
    std::chrono::steady_clock::time_point started_;
};

} // namespace

std::unique_ptr<ScsiTransport> MakeFakeTapeDrive(std::shared_ptr<FakeTape> tape)
{
    return std::make_unique<FakeTapeDrive>(std::move(tape));
}

std::unique_ptr<ScsiTransport> MakeFakeTapeDriveFromFolder(const std::string& folder)
{
    auto tape = std::make_shared<FakeTape>();
    std::vector<std::filesystem::path> names;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, which leaves a tape with just the empty
    // first file.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file()) names.push_back(e.path());
    // Directory order is unspecified; sorting gives the files fixed places on the tape.
    std::sort(names.begin(), names.end());
    // File 0 is empty, so the first read meets a filemark and the folder's files start at file 1.
    tape->addFile({});
    for (const auto& name : names) {
        std::ifstream in(name, std::ios::binary);
        tape->addFile(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return MakeFakeTapeDrive(std::move(tape));
}
