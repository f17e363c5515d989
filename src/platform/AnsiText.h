#pragma once
// The program keeps texts as 8-bit Windows-1252 strings (files, records, messages);
// they become QString only at the GUI boundary.

#include <QString>
#include <string>

QString AnsiToQString(const std::string& text);
std::string QStringToAnsi(const QString& text); // characters outside Windows-1252 become '?'
// Program text for a terminal or a UTF-8 text: the same characters in UTF-8.
std::string AnsiToUtf8(const std::string& text);
// Program text for an XML document: &, <, >, " and ' as entities, in UTF-8.
std::string XmlTextUtf8(const std::string& text);
