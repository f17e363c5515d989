#pragma once
// Work pairs of one run. A step that writes a work pair and reads it back works under names of
// its own run, beside the names the program documents for them ("VELOC0001.DAT", "DUMMYUP.DAT",
// ...), so that two runs in one project at once (two lines, a window and the command-line
// runner) never read or write each other's work files, and a run removes only what it made. A
// pair that stays in the project under its documented name is put there once, at the end of
// the run, by rename.

#include <functional>
#include <memory>
#include <string>

// The name of a work file of this run for the documented name `documented`: its folder, its
// name before the extension, "-", eight random letters and digits (UniqueWorkName), then its
// extension ("<project>/ROHDATA/VELOC0001.DAT" -> "<project>/ROHDATA/VELOC0001-K3Q0ZX7A.DAT").
// Nobody can foresee it, so no file or link of another run or user is ever met under it.
std::string PrivateWorkName(const std::string& documented);

// Removes the work file `name` of this run when a file is there: a folder or link at the name
// (never this run's) is left alone.
void RemoveWorkFile(const std::string& name);

// A single work file of this run for a documented file: written new under
// PrivateWorkName(documented) (WriteWorkFile: a file or link at that name refuses it) and read
// back under that name. When the holder goes, a file written whole takes the documented name by
// rename (a link there is replaced itself, never written through); whatever else is left of it is
// removed.
class PrivateWorkFile {
public:
    explicit PrivateWorkFile(const std::string& documented);
    ~PrivateWorkFile();
    PrivateWorkFile(const PrivateWorkFile&) = delete;
    PrivateWorkFile& operator=(const PrivateWorkFile&) = delete;

    const std::string& name() const { return name_; }
    const std::string& documented() const { return documented_; }
    bool written() const { return written_; }
    // Writes the bytes as the work file (once); false, with what failed in `failure`, when the
    // name was taken or the write failed (nothing of it is then left).
    bool write(const std::string& bytes, std::string* failure = nullptr);

private:
    std::string documented_, name_;
    bool written_ = false;
};

// A work pair of this run for a documented pair: its data file PrivateWorkName(documentedData)
// with the header the data-file pair rule gives it. Whatever of it is left is removed when the
// holder goes; keep() first puts a pair that stays in the project in its documented place.
class PrivateWorkPair {
public:
    // documentedHeader empty: the header of documentedData by the data-file pair rule.
    explicit PrivateWorkPair(const std::string& documentedData, const std::string& documentedHeader = {});
    ~PrivateWorkPair();
    PrivateWorkPair(const PrivateWorkPair&) = delete;
    PrivateWorkPair& operator=(const PrivateWorkPair&) = delete;

    const std::string& data() const { return data_; }
    const std::string& header() const { return header_; }
    const std::string& documentedData() const { return documentedData_; }

    // The pair, when both files were written, takes the place of the documented pair (header
    // first, both by rename: ReplaceDataFilePair), so that the documented pair is always one
    // run's whole pair. False, with what failed in `failure`, when it could not be put there
    // (the documented pair is then as it was) or was not written whole.
    bool keep(std::string* failure = nullptr);
    // keep() is called when the holder goes (whether the run succeeded or not).
    void keepAtEnd() { keepAtEnd_ = true; }

private:
    std::string documentedData_, documentedHeader_, data_, header_;
    bool keepAtEnd_ = false;
};

// The velocity raster a run generates for one velocity step from its model or hyperbola list
// (documented as <project>/ROHDATA/VELOC0001.DAT): written under a pair of the run's own, read
// by the step under that name, and put in the documented place when the holder goes (when it
// was written whole; whatever else of it is left is removed). Holders nest: the raster of an
// enclosing run is current again afterwards.
class VelocityRasterOfRun {
public:
    VelocityRasterOfRun();
    ~VelocityRasterOfRun();
    VelocityRasterOfRun(const VelocityRasterOfRun&) = delete;
    VelocityRasterOfRun& operator=(const VelocityRasterOfRun&) = delete;

    // The name to write the raster of documented under: a new pair of the innermost holder's
    // own (documented itself where no holder is).
    static std::string writeName(const std::string& documented);
    // The raster written for the running step: the innermost holder's pair, documented when
    // none was written in a holder.
    static std::string readName(const std::string& documented);

private:
    std::unique_ptr<PrivateWorkPair> pair_;
    VelocityRasterOfRun* outer_;
};

// Called, when set, with the name of a work file of the run just before a step reads it back
// (tests let another run happen at that moment).
inline std::function<void(const std::string& work)> StepWorkFileReading;
// Calls StepWorkFileReading, when set.
void AnnounceStepWorkFileReading(const std::string& work);
