#pragma once
// The wording shared by every refusal of a typed choice.

#include <string>

// The refusal of a text typed into an editable list box that is none of its choices (the
// choice named by `what`): "\"TEXT\" is no WHAT - please choose one of the list".
inline std::string UnlistedChoiceText(const std::string& text, const std::string& what)
{
    return "\"" + text + "\" is no " + what + " - please choose one of the list";
}
