/*
 * Converts between Windows-1252 bytes and Unicode through one table, kHigh, read by index in one
 * direction and searched in the other. The undefined bytes keep their value both ways, so a byte
 * string turned into a QString comes back unchanged.
 */
#include "platform/AnsiText.h"

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five undefined bytes, which map to themselves.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QString AnsiToQString(const std::string& text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text) {
        if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0)
            out.append(QChar(kHigh[c - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(c)));
    }
    return out;
}

std::string QStringToAnsi(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        // U+0081 has a zero table entry and passes as byte 0x81, but U+0080 goes on to the search
        // and ends as '?'. U+0000 is taken here, so it never matches a zero entry below.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == u) { mapped = static_cast<char>(0x80 + i); break; }
        out.push_back(mapped);
    }
    return out;
}

std::string AnsiToUtf8(const std::string& text)
{
    const QByteArray utf8 = AnsiToQString(text).toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

std::string XmlTextUtf8(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    // Escaping first is sound because the conversion leaves ASCII as it is.
    return AnsiToUtf8(out);
}
