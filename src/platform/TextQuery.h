#pragma once
// The single-line text question of engine code (a caption, a prompt and a pre-filled value).
// The program installs its input dialog at start-up; tests install a responder that answers
// as told. Without either the question counts as cancelled.

#include <functional>
#include <string>

// OK stores the answer in value and gives true; Cancel leaves value and gives false. The prompt is
// worded as a message of the thread would be (WordedMessageText): in a flow it names the step.
using TextQueryResponder = std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)>;

bool QueryTextLine(const std::string& caption, const std::string& prompt, std::string& value);

// The program's input dialog.
void SetTextQueryWindow(TextQueryResponder window);
// Replaces the dialog (tests); an empty responder restores it.
void SetTextQueryResponder(TextQueryResponder responder);
