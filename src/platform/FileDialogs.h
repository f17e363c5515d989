#pragma once
// Open and save dialogs of the program. The filter is given in the program's own form
// ("data(*.??t)|*.??t", pairs of caption and pattern separated by '|'). An empty result
// means the user cancelled. Tests install a responder that answers instead of the dialog.

#include <functional>
#include <string>
#include <vector>

enum class FileDialogKind { Open, OpenMany, Save };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string filter;
    std::string initialDirectory;
    std::string initialFileName;
    // The caption-pattern pair of the filter shown first, counted from 1. When chosenFilter is
    // given, a confirmed dialog puts there the pair the user had chosen (the file type).
    int filterIndex = 1;
    int* chosenFilter = nullptr;
};

// Returns the chosen files (one for Open and Save; empty when cancelled).
std::vector<std::string> ShowFileDialog(const FileDialogRequest& request);

using FileDialogResponder = std::function<std::vector<std::string>(const FileDialogRequest&)>;
void SetFileDialogResponder(FileDialogResponder responder);
// The real dialog, installed by the windows at start-up (InstallWindowDialogs); without it
// (and without a responder) the dialog answers as cancelled.
void SetFileDialogWindow(FileDialogResponder window);

// "data(*.??t)|*.??t|all(*.*)|*.*" -> "data(*.??t) (*.??t);;all(*.*) (*.*)"
std::string FileFilterToQt(const std::string& filter);
// The first pattern of pair `index` (from 1) of a filter, e.g. "*.png" of "PNG(*.png)|*.png"; empty
// when the filter has no such pair.
std::string FileFilterPattern(const std::string& filter, int index);
