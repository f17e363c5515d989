#pragma once
// Reader and writer of settings files in the Windows private-profile format:
//
//   [section]
//   key=value
//
// Section and key names are matched without regard to letter case; values are texts (the
// program's 8-bit text), blanks around names and values are not part of them, and a value
// enclosed in a pair of matching quotes is read without them. Lines that are neither a
// section nor a key (comments, blank lines) are kept as they are. Sections and keys keep
// their order; a new key goes to the end of its section, a new section to the end of the
// file. Changes are kept in memory until UpdateFile writes the whole file (CR LF lines)
// through a temporary file and a rename, so a failed write leaves the old file intact.

#include <string>
#include <vector>

class IniFile {
public:
    // Reads the file when it exists (a name differing only in letter case counts).
    explicit IniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // The value of the key, or defaultValue when the section or key does not exist.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Sets the value; an existing key takes the new spelling of its name.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const; // its key names
    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);

    // The file's text as UpdateFile writes it.
    std::string Text() const;
    // Writes the file; false when it could not be written (the old file then stays).
    // `failure`, when given, receives what failed ("writing NAME: Permission denied").
    bool UpdateFile(std::string* failure = nullptr) const;

private:
    struct Line {
        bool isKey = false;
        std::string key;   // isKey: the key's name
        std::string value; // isKey: the value; otherwise the whole line
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;
    static const Line* FindKey(const Section& s, const std::string& key);

    std::string fileName_;
    std::vector<std::string> preamble_; // lines before the first section
    std::vector<Section> sections_;
};

// Compares two names as the profile format does: letters without regard to case.
bool SameIniName(const std::string& a, const std::string& b);
