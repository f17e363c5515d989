// The print preview's pictures of the modelling and travel-time analysis windows.

#include "modelling/ui/ModellingProcedures.h"

#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "output/print/PrintPreview.h"

#include <QClipboard>
#include <QGuiApplication>

#include <memory>

namespace {

constexpr int ModellingPrintSource = 4;
constexpr int TravelTimePrintSource = 5;

// Gets a picture by running the window's own copy command and reading the result back from the
// clipboard, so a successful capture replaces what the user had there. Picture() returns the last
// capture without making a new one.
class ModellingPreviewPicture : public PreviewPictureProvider {
public:
    void CapturePicture(int sourceWindow) override
    {
        // Cleared first, so an unknown source or a window that does not exist gives a null image,
        // not the previous capture.
        FPicture = QImage();
        if (sourceWindow == ModellingPrintSource && ModellingForm)
            ModellingForm->CopyToClipboardButtonClick(ModellingForm->CopyToClipboardButton);
        else if (sourceWindow == TravelTimePrintSource && TravelTimeAnalysisForm)
            TravelTimeAnalysisForm->CopyToClipboardButtonClick(TravelTimeAnalysisForm->CopyToClipboardButton);
        else
            return;
        FPicture = QGuiApplication::clipboard()->image();
    }
    QImage Picture() const override { return FPicture; }

private:
    QImage FPicture;
};

} // namespace

void InstallModellingPreviewPictures()
{
    // A source already in place stays, so the second window to open keeps using the first one's.
    if (!PreviewPictureSource()) SetPreviewPictureSource(std::make_unique<ModellingPreviewPicture>());
}

// The cast leaves a source of any other class installed.
void RemoveModellingPreviewPictures()
{
    // The windows clear their references before they call this.
    if (!ModellingForm && !TravelTimeAnalysisForm && dynamic_cast<ModellingPreviewPicture*>(PreviewPictureSource()))
        SetPreviewPictureSource(nullptr);
}
