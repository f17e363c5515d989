/*
 * Builds the dialog for the preparation and filter settings of two 3D files and moves the values
 * between its controls and shared state: Volume3DPreparation, Volume3DProjectionSettings and
 * Qdx3DProcessingOptions. Show3DProcessingFormModal chooses the visible groups, has FormShow load
 * the controls and then runs the dialog. OkClick checks the projection fields and keeps the dialog
 * open when one is unusable. FormClose writes the values back on the dialog's finished signal, so
 * it runs after OK and after a plain close alike. The form object is reused between calls, which
 * is why FormShow has to come before each run.
 */
#include "views3d/ui/Qdx3DProcessingForm.h"

#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"
#include "platform/MessageDialogs.h"
#include "views3d/Processing3DOptions.h"
#include "state/Volume3D.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Like NewRadio and NewEdit, hands the new control to its Qt parent, which deletes it; callers
// keep a plain pointer. The object name is set so that the control can be found by name.
QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

TRadioGroup* NewRadio(const char* name, const char* caption, const QStringList& items, QWidget* parent)
{
    auto* group = new TRadioGroup(QString::fromLatin1(caption), items, parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The values a new volume starts from: those of the step's reference.
const Volume3DProjectionSettingsRecord DefaultProjectionSettings{4, {0, 0, 0}, {400.0f, 0.1f, 2.0f, 2.0f}};

} // namespace

// Creates the controls and their connections but loads no values; until FormShow has run, the
// controls do not reflect the shared settings.
TQdx3DProcessingForm::TQdx3DProcessingForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Qdx3DProcessingForm"));
    setWindowTitle(QStringLiteral("3D-processing"));
    auto* layout = new QVBoxLayout(this);
    // Indices 0 to 3, shared by both files. The primary list appends "3D-project/reconstr." as
    // index 4, which is the 4 tested throughout this class; adding an entry here would shift it.
    const QStringList preparations{"none", "absolute values", "envelope", "overlay"};
    GroupBox1 = new QGroupBox(QStringLiteral("primary 3D-file"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    PrimaryPreparation = NewRadio("PrimaryPreparation", "preparation", preparations + QStringList{"3D-project/reconstr."},
                                  GroupBox1);
    ProjectionFilter3DPanel = new QFrame(GroupBox1);
    ProjectionFilter3DPanel->setObjectName(QStringLiteral("ProjectionFilter3DPanel"));
    ProjectionFilter3DCellSize = new QSpinBox(ProjectionFilter3DPanel);
    ProjectionFilter3DCellSize->setObjectName(QStringLiteral("ProjectionFilter3DCellSize"));
    // FormShow clamps the stored cell size to the same 1 to 10; the two ranges have to change
    // together.
    ProjectionFilter3DCellSize->setRange(1, 10);
    ProjectionFilter3DGroupBox = NewRadio("ProjectionFilter3DGroupBox", "projections", {"all three", "x,y", "x,time", "y,time"},
                                          ProjectionFilter3DPanel);
    ProjectionFilter3DFrequency = NewEdit(ProjectionFilter3DPanel, "ProjectionFilter3DFrequency");
    ProjectionFilter3DVelocity = NewEdit(ProjectionFilter3DPanel, "ProjectionFilter3DVelocity");
    ProjectionFilter3DTimeThreshold = NewEdit(ProjectionFilter3DPanel, "ProjectionFilter3DTimeThreshold");
    ProjectionFilter3DLateralThreshold = NewEdit(ProjectionFilter3DPanel, "ProjectionFilter3DLateralThreshold");
    auto* projection = new QFormLayout(ProjectionFilter3DPanel);
    projection->addRow(QStringLiteral("cell size (wavelengths)"), ProjectionFilter3DCellSize);
    projection->addRow(ProjectionFilter3DGroupBox);
    projection->addRow(QStringLiteral("nominal frequency"), ProjectionFilter3DFrequency);
    projection->addRow(QStringLiteral("velocity"), ProjectionFilter3DVelocity);
    projection->addRow(QStringLiteral("threshold time projection"), ProjectionFilter3DTimeThreshold);
    projection->addRow(QStringLiteral("threshold lateral projections"), ProjectionFilter3DLateralThreshold);
    auto* primary = new QVBoxLayout(GroupBox1);
    primary->addWidget(PrimaryPreparation);
    primary->addWidget(ProjectionFilter3DPanel);
    // The projection fields can be edited just while index 4 is chosen. FormShow sets the same
    // state itself and so does not depend on this signal.
    connect(PrimaryPreparation, &TRadioGroup::ItemIndexChanged, this,
            OnOwnProfile(this, [this](int index) { ProjectionFilter3DPanel->setEnabled(index == 4); }));
    GroupBox2 = new QGroupBox(QStringLiteral("second 3D-file"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    SecondaryPreparation = NewRadio("SecondaryPreparation", "preparation", preparations, GroupBox2);
    OverlayUseAlwaysMaxValue = NewCheck(GroupBox2, "OverlayUseAlwaysMaxValue", "always max.value for overlay");
    auto* second = new QVBoxLayout(GroupBox2);
    second->addWidget(SecondaryPreparation);
    second->addWidget(OverlayUseAlwaysMaxValue);
    // Lies inside GroupBox2, so hiding that group hides the filters too.
    Panel6 = new QFrame(GroupBox2);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    MedianFilter = NewCheck(Panel6, "MedianFilter", "median filter");
    DilationErosionFilter = NewCheck(Panel6, "DilationErosionFilter", "dilation/erosion filter");
    SharpenEdges = NewCheck(Panel6, "SharpenEdges", "sharpen edges");
    FilterSize = NewRadio("FilterSize", "filter size", {"3*3 disk/li.", "3*3 disk", "3*3 square", "5*5 disk"}, Panel6);
    SharpenEdgesStrength = NewRadio("SharpenEdgesStrength", "sharpening", {"soft", "strong"}, Panel6);
    auto* filters = new QVBoxLayout(Panel6);
    for (QWidget* c : std::initializer_list<QWidget*>{MedianFilter, DilationErosionFilter, SharpenEdges, FilterSize,
                                                      SharpenEdgesStrength})
        filters->addWidget(c);
    second->addWidget(Panel6);
    SquareAmplitudes = NewCheck(this, "SquareAmplitudes", "square values");
    SquareAmplitudesUseMean = NewCheck(this, "SquareAmplitudesUseMean", "use mean");
    // There is no Cancel button. Escape or the title bar closes the dialog without passing through
    // OkClick.
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, OnOwnProfile(this, [this] { OkClick(); }));
    for (QWidget* c : std::initializer_list<QWidget*>{GroupBox1, GroupBox2, SquareAmplitudes, SquareAmplitudesUseMean, Buttons})
        layout->addWidget(c);
    // QDialog emits finished for accepted and rejected dialogs, so FormClose stores the choices in
    // both cases.
    connect(this, &QDialog::finished, this, OnOwnProfile(this, [this] { FormClose(); }));
}

// Copies the shared state into the controls. Element 1 of the volume arrays belongs to the primary
// file and element 2 to the second.
void TQdx3DProcessingForm::FormShow()
{
    const Processing3DOptionsRecord& o = Qdx3DProcessingOptions;
    // The clamp keeps a stored value within the five entries: -1 becomes 0, "none", and 7 becomes
    // 4.
    PrimaryPreparation->SetItemIndex(std::clamp(Volume3DPreparation[1], 0, 4));
    ProjectionFilter3DPanel->setEnabled(PrimaryPreparation->ItemIndex() == 4);
    // A volume whose settings were never given starts from the reference's values.
    const Volume3DProjectionSettingsRecord& p =
        Volume3DProjectionSettings[1].Reals[0] > 0.0f ? Volume3DProjectionSettings[1] : DefaultProjectionSettings;
    // A frequency above 0 marks settings as given, since ReadProjectionSettings accepts no other.
    // Without them the controls show cell size 4, "all three", 400, 0.1 and twice 2.
    ProjectionFilter3DCellSize->setValue(std::clamp(p.CellSize, 1, 10));
    ProjectionFilter3DGroupBox->SetItemIndex(std::clamp(p.Integers[0], 0, 3));
    // The four Reals are frequency, velocity, time threshold and lateral threshold, in the order
    // of the table in ReadProjectionSettings. Both places must keep to it.
    SetEditText(ProjectionFilter3DFrequency, EditNumberText(p.Reals[0]));
    SetEditText(ProjectionFilter3DVelocity, EditNumberText(p.Reals[1]));
    SetEditText(ProjectionFilter3DTimeThreshold, EditNumberText(p.Reals[2]));
    SetEditText(ProjectionFilter3DLateralThreshold, EditNumberText(p.Reals[3]));
    // The second file has no projection entry, so a stored 4 comes up as 3, "overlay".
    SecondaryPreparation->SetItemIndex(std::clamp(Volume3DPreparation[2], 0, 3));
    OverlayUseAlwaysMaxValue->setChecked(o.OverlayUseAlwaysMaxValue);
    SquareAmplitudes->setChecked(o.SquareAmplitudes);
    SquareAmplitudesUseMean->setChecked(o.SquareAmplitudesUseMean);
    MedianFilter->setChecked(o.MedianFilter);
    DilationErosionFilter->setChecked(o.DilationErosionFilter);
    SharpenEdges->setChecked(o.SharpenEdges);
    FilterSize->SetItemIndex(o.FilterSize);
    SharpenEdgesStrength->SetItemIndex(o.SharpenEdgesStrength);
}

// Counterpart of FormShow. A hidden group leaves the preparation of its volume as it was, so a
// caller that shows one group does not change the other file's.
void TQdx3DProcessingForm::FormClose()
{
    Processing3DOptionsRecord& o = Qdx3DProcessingOptions;
    // The dialog is already hidden when finished is emitted, so isVisible() would be false here.
    // isVisibleTo(this) asks whether the group itself, or a parent below the dialog, was hidden.
    if (GroupBox1->isVisibleTo(this)) {
        // A radio group without a selection reports an index below 0, which is stored as 0,
        // "none".
        Volume3DPreparation[1] = std::max(PrimaryPreparation->ItemIndex(), 0);
        // Settings that do not do (the window closed without OK) leave the ones before.
        Volume3DProjectionSettingsRecord settings;
        std::string message;
        // Read into a local record first, because a failed read leaves it partly filled. The
        // message is dropped here; OkClick is the place that shows it. With another preparation
        // chosen, the stored projection settings stay for later use.
        if (Volume3DPreparation[1] == 4 && ReadProjectionSettings(settings, message))
            Volume3DProjectionSettings[1] = settings;
    }
    if (GroupBox2->isVisibleTo(this)) Volume3DPreparation[2] = std::max(SecondaryPreparation->ItemIndex(), 0);
    // From here on the options are written even when the second group is hidden; its controls then
    // still hold what FormShow loaded.
    o.OverlayUseAlwaysMaxValue = OverlayUseAlwaysMaxValue->isChecked();
    o.SquareAmplitudes = SquareAmplitudes->isChecked();
    o.SquareAmplitudesUseMean = SquareAmplitudesUseMean->isChecked();
    // Also false when GroupBox2 is hidden, as the panel lies inside it.
    o.Panel6Visible = Panel6->isVisibleTo(this);
    o.MedianFilter = MedianFilter->isChecked();
    o.DilationErosionFilter = DilationErosionFilter->isChecked();
    o.SharpenEdges = SharpenEdges->isChecked();
    o.FilterSize = std::max(FilterSize->ItemIndex(), 0);
    o.SharpenEdgesStrength = std::max(SharpenEdgesStrength->ItemIndex(), 0);
}

// Fills settings from the projection controls, stopping at the first field that fails. It then
// returns false with a message naming that field, and settings must not be used; on success
// message is left untouched.
bool TQdx3DProcessingForm::ReadProjectionSettings(Volume3DProjectionSettingsRecord& settings, std::string& message) const
{
    struct Field {
        QLineEdit* edit;
        const char* name;
        bool positive;
    };
    // The position in this table is the index into settings.Reals, so a reordering would store
    // values under the wrong meaning. The flag tells which fields must be above 0; the thresholds
    // may be 0 or negative.
    const Field fields[] = {{ProjectionFilter3DFrequency, "nominal frequency", true},
                            {ProjectionFilter3DVelocity, "velocity", true},
                            {ProjectionFilter3DTimeThreshold, "threshold time projection", false},
                            {ProjectionFilter3DLateralThreshold, "threshold lateral projections", false}};
    // Starting from a fresh record keeps leftovers of the caller's out of the members not set
    // below.
    settings = Volume3DProjectionSettingsRecord{};
    settings.CellSize = ProjectionFilter3DCellSize->value();
    settings.Integers[0] = std::max(ProjectionFilter3DGroupBox->ItemIndex(), 0);
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const Field& f = fields[i];
        try {
            // Text that is no number arrives as a ConversionError and is turned into the message,
            // so callers need to handle just the false result.
            settings.Reals[i] = EditSingle(EditText(f.edit));
        } catch (const ConversionError& e) {
            message = std::string("3D-project/reconstr.: ") + f.name + " - " + e.what();
            return false;
        }
        // Written as a negated comparison so that NaN is refused too; "<= 0" would let it through.
        // A velocity of "0" gives "3D-project/reconstr.: velocity 0 is not above 0".
        if (f.positive && !(settings.Reals[i] > 0.0f)) {
            message = std::string("3D-project/reconstr.: ") + f.name + " " + EditText(f.edit) + " is not above 0";
            return false;
        }
    }
    return true;
}

// Checks without storing: the local record is thrown away, and FormClose reads the fields again
// once accept() has ended the dialog.
void TQdx3DProcessingForm::OkClick()
{
    Volume3DProjectionSettingsRecord settings;
    std::string message;
    // The fields matter just when the primary group is shown with index 4 chosen. With "envelope",
    // for example, an empty frequency does not hold up OK.
    if (GroupBox1->isVisibleTo(this) && PrimaryPreparation->ItemIndex() == 4 && !ReadProjectionSettings(settings, message)) {
        ShowErrorOK(message);
        return;
    }
    accept();
}

// Returns nothing, so a caller cannot tell OK from a plain close; the outcome is found in the
// shared state.
void Show3DProcessingFormModal(QWidget* owner, bool primaryGroup, bool secondaryGroup)
{
    // When this hook is set, it takes over completely and the form below is neither created nor
    // shown.
    if (Show3DProcessingForm) {
        Show3DProcessingForm(owner, primaryGroup, secondaryGroup);
        return;
    }
    // Created at the first call and kept. Its parent is the owner of that call; when that owner is
    // destroyed the form goes with it, the QPointer turns null and the next call builds a new one.
    static QPointer<TQdx3DProcessingForm> form;
    if (!form) form = new TQdx3DProcessingForm(owner);
    // The visibility set here also decides what OkClick checks and which preparations FormClose
    // stores, so both groups are set on each call.
    form->GroupBox1->setVisible(primaryGroup);
    form->GroupBox2->setVisible(secondaryGroup);
    form->FormShow();
    ExecDialogFor(form, owner);
}
