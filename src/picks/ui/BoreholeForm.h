#pragma once
// The borehole view "borehole": the course of the borehole line below the profile's distance
// axis, and after a K+S migration the migrated reflector points over it.

#include <QWidget>

#include <string>

class TImage;

class TBoreholeForm : public QWidget {
    Q_OBJECT
public:
    explicit TBoreholeForm(QWidget* parent = nullptr);
    ~TBoreholeForm() override;

    TImage* Image1;
    // 1 when opened from the K+S migration (the reflector points are drawn), else 0.
    int BoreholeViewMode = 0;

    void FormShow();
    void FormResize();
    // The image for the current mode.
    void Draw();
    // The ".KSZ" file of the last migration (the pick-saving dialog's output path and name).
    std::string KszFileName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

inline TBoreholeForm* BoreholeForm = nullptr;

// Shows the view in `mode`, made first (owned by `owner`, freed when closed) when there is none.
void ShowBoreholeView(QWidget* owner, int mode);
