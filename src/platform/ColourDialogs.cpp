#include "platform/ColourDialogs.h"

#include <QColorDialog>

namespace {
ColourDialogResponder& responder()
{
    static ColourDialogResponder r;
    return r;
}

ColorValue toValue(const QColor& c) { return ColorValue(c.red()) | ColorValue(c.green()) << 8 | ColorValue(c.blue()) << 16; }
} // namespace

void SetColourDialogResponder(ColourDialogResponder r) { responder() = std::move(r); }

ColourDialogResult ShowColourDialog(const ColourDialogRequest& request)
{
    if (responder()) return responder()(request);
    const ColorValue rgb = ColorToRGB(request.initial);
    QColorDialog dialog(QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF)));
    ColourDialogResult result;
    result.ok = dialog.exec() == QDialog::Accepted;
    result.colour = toValue(dialog.selectedColor());
    for (int i = 0; i < CustomColourCount && i < QColorDialog::customCount(); ++i)
        result.customColours[std::size_t(i)] = toValue(QColorDialog::customColor(i));
    return result;
}
