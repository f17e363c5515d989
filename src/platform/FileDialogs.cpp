#include "platform/FileDialogs.h"

#include "platform/AnsiText.h"

#include <QFileDialog>

namespace {
FileDialogResponder& responder()
{
    static FileDialogResponder r;
    return r;
}
} // namespace

void SetFileDialogResponder(FileDialogResponder r) { responder() = std::move(r); }

std::string FileFilterToQt(const std::string& filter)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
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
    if (responder()) return responder()(request);
    const QString title = AnsiToQString(request.title);
    QString dir = AnsiToQString(request.initialDirectory);
    if (!request.initialFileName.empty()) {
        if (!dir.isEmpty() && !dir.endsWith('/')) dir += '/';
        dir += AnsiToQString(request.initialFileName);
    }
    const QString filter = AnsiToQString(FileFilterToQt(request.filter));
    std::vector<std::string> out;
    switch (request.kind) {
    case FileDialogKind::Open: {
        const QString f = QFileDialog::getOpenFileName(nullptr, title, dir, filter);
        if (!f.isEmpty()) out.push_back(QStringToAnsi(f));
        break;
    }
    case FileDialogKind::OpenMany:
        for (const QString& f : QFileDialog::getOpenFileNames(nullptr, title, dir, filter))
            out.push_back(QStringToAnsi(f));
        break;
    case FileDialogKind::Save: {
        const QString f = QFileDialog::getSaveFileName(nullptr, title, dir, filter);
        if (!f.isEmpty()) out.push_back(QStringToAnsi(f));
        break;
    }
    }
    return out;
}
