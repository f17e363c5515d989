#include "platform/IniFile.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QFile>

#include <algorithm>

namespace {

// Upper-case and lower-case letters of Windows-1252 fold together.
unsigned char foldCase(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

std::string trimmed(const std::string& s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string unquoted(const std::string& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

bool SameIniName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldCase(static_cast<unsigned char>(x)) == foldCase(static_cast<unsigned char>(y));
           });
}

IniFile::IniFile(std::string fileName) : fileName_(std::move(fileName))
{
    const std::string existing = ResolveExistingPath(fileName_);
    QFile file(AnsiToQString(existing));
    if (!file.open(QIODevice::ReadOnly)) return;
    fileName_ = existing; // write back to the file that was read
    const QByteArray all = file.readAll();
    std::string text(all.constData(), std::size_t(all.size()));

    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();

        const std::string line = trimmed(raw);
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            sections_.push_back({trimmed(line.substr(1, close == std::string::npos ? std::string::npos
                                                                                   : close - 1)),
                                 {}});
            current = &sections_.back();
            continue;
        }
        Line entry;
        const std::size_t eq = line.find('=');
        if (current && eq != std::string::npos && line.front() != ';') {
            entry.isKey = true;
            entry.key = trimmed(line.substr(0, eq));
            entry.value = trimmed(line.substr(eq + 1));
        } else {
            entry.value = raw;
        }
        if (current)
            current->lines.push_back(std::move(entry));
        else
            preamble_.push_back(raw);
    }
}

IniFile::Section* IniFile::FindSection(const std::string& name)
{
    for (Section& s : sections_)
        if (SameIniName(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const
{
    return const_cast<IniFile*>(this)->FindSection(name);
}

const IniFile::Line* IniFile::FindKey(const Section& s, const std::string& key)
{
    for (const Line& l : s.lines)
        if (l.isKey && SameIniName(l.key, key)) return &l;
    return nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    const Section* s = FindSection(section);
    const Line* l = s ? FindKey(*s, key) : nullptr;
    return l ? unquoted(l->value) : defaultValue;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    Line* existing = const_cast<Line*>(FindKey(*s, key));
    if (existing) {
        existing->key = key;
        existing->value = value;
        return;
    }
    // After the section's last line that is not blank, so blank lines keep separating sections.
    auto at = s->lines.end();
    while (at != s->lines.begin() && !std::prev(at)->isKey && trimmed(std::prev(at)->value).empty())
        --at;
    s->lines.insert(at, Line{true, key, value});
}

bool IniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const
{
    const Section* s = FindSection(section);
    return s && FindKey(*s, key);
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return names;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (l.isKey) keys.push_back(l.key);
    return keys;
}

void IniFile::DeleteKey(const std::string& section, const std::string& key)
{
    if (Section* s = FindSection(section))
        std::erase_if(s->lines, [&](const Line& l) { return l.isKey && SameIniName(l.key, key); });
}

void IniFile::EraseSection(const std::string& section)
{
    std::erase_if(sections_, [&](const Section& s) { return SameIniName(s.name, section); });
}

std::string IniFile::Text() const
{
    std::string out;
    for (const std::string& l : preamble_) out += l + "\r\n";
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const Line& l : s.lines) out += (l.isKey ? l.key + "=" + l.value : l.value) + "\r\n";
    }
    return out;
}

bool IniFile::UpdateFile(std::string* failure) const { return WriteFileAtomically(fileName_, Text(), failure); }
