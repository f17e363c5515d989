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
    const std::string folder = slash == std::string::npos ? std::string() : documented.substr(0, slash);
    const std::string name = slash == std::string::npos ? documented : documented.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ending = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string place = folder.empty() ? std::string() : ResolveExistingPath(folder) + "/";
    return UniqueWorkName(place + stem + "-", ending);
}

void RemoveWorkFile(const std::string& name)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ec))) std::filesystem::remove(name, ec);
}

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
    pair_.reset();
    InnermostRaster = outer_;
}

std::string VelocityRasterOfRun::writeName(const std::string& documented)
{
    if (!InnermostRaster) return documented;
    InnermostRaster->pair_ = std::make_unique<PrivateWorkPair>(documented);
    InnermostRaster->pair_->keepAtEnd();
    return InnermostRaster->pair_->data();
}

std::string VelocityRasterOfRun::readName(const std::string& documented)
{
    if (!InnermostRaster || !InnermostRaster->pair_ || InnermostRaster->pair_->documentedData() != documented)
        return documented;
    return InnermostRaster->pair_->data();
}

void AnnounceStepWorkFileReading(const std::string& work)
{
    if (StepWorkFileReading) StepWorkFileReading(work);
}
