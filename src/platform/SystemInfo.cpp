/*
 * Asks the kernel for memory totals and Qt for the primary screen's size and depth, and keeps one
 * process-wide string behind the main form's setter and getter. A failed query gives zeros or the
 * struct's defaults, not an error.
 */
#include "platform/SystemInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include <sys/sysinfo.h>

std::uint64_t PhysicalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

std::uint64_t AvailablePhysicalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
}

DisplayFigures ReadDisplayFigures()
{
    DisplayFigures figures;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return figures;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return figures;
    figures.BitsPerPixel = screen->depth();
    figures.Width = screen->geometry().width();
    figures.Height = screen->geometry().height();
    // A depth of 8 gives 1 << 8 = 256 colours; 24 gives -1, as does 0, which the lower bound keeps
    // from counting as one colour.
    figures.ColourCount = figures.BitsPerPixel > 0 && figures.BitsPerPixel <= 8 ? 1 << figures.BitsPerPixel : -1;
    return figures;
}

namespace {
std::string& mainFormName()
{
    static std::string name;
    return name;
}
} // namespace

void SetApplicationMainFormName(const std::string& name) { mainFormName() = name; }

std::string ApplicationMainFormName() { return mainFormName(); }
