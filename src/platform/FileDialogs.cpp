#include "platform/FileDialogs.h"

#include "platform/MessageDialogs.h"

namespace {
FileDialogResponder& responder()
{
    static FileDialogResponder r;
    return r;
}

FileDialogResponder& window()
{
    static FileDialogResponder w;
    return w;
}
} // namespace

void SetFileDialogResponder(FileDialogResponder r) { responder() = std::move(r); }
void SetFileDialogWindow(FileDialogResponder w) { window() = std::move(w); }

namespace {
// The parts of a filter between its '|'.
std::vector<std::string> FilterParts(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}
} // namespace

std::string FileFilterPattern(const std::string& filter, int index)
{
    const std::vector<std::string> parts = FilterParts(filter);
    const std::size_t at = 2 * std::size_t(index) - 1;
    if (index < 1 || at >= parts.size()) return {};
    const std::string& patterns = parts[at];
    return patterns.substr(0, patterns.find(';'));
}

std::string FileFilterToQt(const std::string& filter)
{
    const std::vector<std::string> parts = FilterParts(filter);
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!out.empty()) out += ";;";
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        out += parts[i] + " (" + patterns + ")";
    }
    return out;
}

std::vector<std::string> ShowFileDialog(const FileDialogRequest& request)
{
    // Never asked while a folder lock is held: every run into the folder would wait on it.
    if (MessagesKeptForAfterLock()) return {};
    if (responder()) return responder()(request);
    if (window()) return window()(request);
    return {};
}
