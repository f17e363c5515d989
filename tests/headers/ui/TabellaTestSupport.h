#pragma once
// Fixture of the trace-header table window's tests: a profile in slot 1 of a project folder,
// the window opened on it as its openers do, and the user's actions on its grid.

#include "headers/ui/TraceHeaderForm.h"
#include "headers/ui/TraceHeaderTabellaForm.h"

#include "HeadersTestSupport.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "display/ui/FormControls.h"
#include "headers/TraceHeaderTable.h"
#include "headers/TraceHeaderUpdates.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

class TabellaTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        DistanceDimension = "METER", TimeDimension = "ns";
        TraceIncrement = 1.0f, TimeIncrement = 0.5f;
    }
    void TearDown() override
    {
        form.reset();
        HeadersTest::TearDown();
    }

    // A profile of the given traces in `format` (CMP at the midpoints), loaded in slot 1.
    void writeTraces(int traces, const std::function<void(int, TraceHeader&)>& fill, int format = 3)
    {
        WriteTestDataFile(data, format, traces, 4, [&](int i, TraceHeader& h, float* s) {
            h.Gain = 1.0f;
            fill(i, h);
            h.CMPX = (h.ShotX + h.ReceiverX) * 0.5;
            h.CMPY = (h.ShotY + h.ReceiverY) * 0.5;
            for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(10 * i + k);
        });
        SlotFileName[1] = data;
    }
    // Receivers at x = rx[i - 1], y 0; shot at (0, 0).
    void writeReceivers(const std::vector<double>& rx)
    {
        writeTraces(static_cast<int>(rx.size()), [&](int i, TraceHeader& h) { h.ReceiverX = rx[std::size_t(i - 1)]; });
    }

    // The trace-header window over the profile: `method` chosen, start distance 0, `prepare`
    // filling the rest of the form (and queueing files to choose), then Actualize.
    void runWindow(const std::string& method, const std::function<void(TTraceHeaderForm&)>& prepare = {})
    {
        TraceHeaderFormFile = data;
        TTraceHeaderForm window;
        window.FormShow();
        window.TypeEdit->setEditText(QString::fromStdString(method));
        window.StartDistanceEdit->setText("0");
        if (prepare) prepare(window);
        window.ActualizeButtonClick();
    }

    // The window as the trace-header window opens it (mode 2), or the import (mode 0), shown.
    TTraceHeaderTabellaForm& open(int mode = 2)
    {
        form = std::make_unique<TTraceHeaderTabellaForm>();
        TraceHeaderTabellaForm = form.get();
        form->ActualizeFromFileheader->setVisible(mode == 0);
        form->ActualizeFileHeader->setVisible(mode == 0);
        TableOpenMode = mode;
        form->show();
        return *form;
    }

    QAbstractItemModel* grid() const { return form->StringGrid1->model(); }
    QModelIndex at(int row, int column) const { return grid()->index(row - 1, column); }
    std::string cell(int row, int column) const { return grid()->data(at(row, column)).toString().toStdString(); }
    double number(int row, int column) const { return form->Table.value(row, column); }
    std::vector<double> column(int c) const
    {
        std::vector<double> v;
        for (int i = 1; i <= form->Table.rows(); ++i) v.push_back(number(i, c));
        return v;
    }
    // The user selects a cell, types into one, or clicks one with a mouse button.
    void select(int row, int column) { form->StringGrid1->setCurrentIndex(at(row, column)); }
    void type(int row, int column, const std::string& text)
    {
        grid()->setData(at(row, column), QString::fromStdString(text), Qt::EditRole);
    }
    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint p = form->StringGrid1->visualRect(at(row, column)).center();
        QTest::mouseClick(form->StringGrid1->viewport(), button, {}, p);
    }
    // Header variables of the data file as stored.
    void readStoredHeader()
    {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
    }

    std::unique_ptr<TTraceHeaderTabellaForm> form;
};
