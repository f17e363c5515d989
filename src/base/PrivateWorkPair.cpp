/*
 * Gives a run its own names for files it writes and reads back, and moves finished results to
 * their documented names when the holder object is destroyed. PrivateWorkFile and PrivateWorkPair
 * first try to publish and then remove what remains under the private names. VelocityRasterOfRun
 * links its live objects through InnermostRaster, by which the static writeName and readName find
 * the current pair.
 */
#include "base/PrivateWorkPair.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <filesystem>
#include <system_error>

std::string PrivateWorkName(const std::string& documented)
{
    const std::size_t slash = documented.find_last_of('/');
    const StemAndEnding name = SplitAtEnding(documented);
    if (slash == std::string::npos) return UniqueWorkName(name.stem + "-", name.ending);
    // The folder as it exists (another letter case of it).
    const std::string place = ResolveExistingPath(documented.substr(0, slash)) + "/";
    return UniqueWorkName(place + name.stem.substr(slash + 1) + "-", name.ending);
}

void RemoveWorkFile(const std::string& name)
{
    std::error_code ec;
    // symlink_status looks at the name itself, so a link to a regular file does not count as one.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ec))) std::filesystem::remove(name, ec);
}

PrivateWorkFile::PrivateWorkFile(const std::string& documented)
    : documented_(documented), name_(PrivateWorkName(documented))
{
}

PrivateWorkFile::~PrivateWorkFile()
{
    // A file that cannot take its place leaves the documented one as it was: the run read its own.
    if (written_) CommitWrittenFile(name_, documented_);
    // After a successful rename nothing is left under this name; after a failed one this deletes
    // the leftover.
    RemoveWorkFile(name_);
}

bool PrivateWorkFile::write(const std::string& bytes, std::string* failure)
{
    if (written_) {
        if (failure) *failure = name_ + " has been written already";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(name_).parent_path(), ec);
    // Set only by a successful write, so the destructor never publishes a partial file.
    written_ = WriteWorkFile(name_, bytes.data(), bytes.size(), failure);
    return written_;
}

// header_ is derived from data_, which works because data_ is declared, and so initialised, before
// it.
PrivateWorkPair::PrivateWorkPair(const std::string& documentedData, const std::string& documentedHeader)
    : documentedData_(documentedData),
      documentedHeader_(documentedHeader.empty() ? DataFilePairRule(documentedData) : documentedHeader),
      data_(PrivateWorkName(documentedData)), header_(DataFilePairRule(data_))
{
}

PrivateWorkPair::~PrivateWorkPair()
{
    // A pair that cannot take its place leaves the documented one as it was: the run read its
    // own either way.
    if (keepAtEnd_) keep();
    RemoveWorkFile(data_);
    RemoveWorkFile(header_);
}

bool PrivateWorkPair::keep(std::string* failure)
{
    // The error code keeps these checks from throwing, which matters because the destructor calls
    // keep().
    std::error_code ec;
    if (!std::filesystem::is_regular_file(data_, ec) || !std::filesystem::is_regular_file(header_, ec)) {
        if (failure) *failure = data_ + " was not written whole";
        return false;
    }
    return ReplaceDataFilePair(data_, header_, documentedData_, documentedHeader_, failure);
}

namespace {

VelocityRasterOfRun* InnermostRaster = nullptr;

} // namespace

VelocityRasterOfRun::VelocityRasterOfRun() : outer_(InnermostRaster) { InnermostRaster = this; }

VelocityRasterOfRun::~VelocityRasterOfRun()
{
    // Reset here, not left to the member's own destruction, so that the raster is put in place
    // before the enclosing holder becomes current. Holders must end in the reverse order of their
    // creation.
    pair_.reset();
    InnermostRaster = outer_;
}

std::string VelocityRasterOfRun::writeName(const std::string& documented)
{
    if (!InnermostRaster) return documented;
    // A second call replaces the pair, and the old one, marked to be kept, is put in its
    // documented place at that moment if it is whole.
    InnermostRaster->pair_ = std::make_unique<PrivateWorkPair>(documented);
    InnermostRaster->pair_->keepAtEnd();
    return InnermostRaster->pair_->data();
}

std::string VelocityRasterOfRun::readName(const std::string& documented)
{
    // The names must match exactly, and only the innermost holder is asked, not the enclosing
    // ones.
    if (!InnermostRaster || !InnermostRaster->pair_ || InnermostRaster->pair_->documentedData() != documented)
        return documented;
    return InnermostRaster->pair_->data();
}

void AnnounceStepWorkFileReading(const std::string& work)
{
    if (StepWorkFileReading) StepWorkFileReading(work);
}
