#pragma once
// The import window: conversion of foreign recordings into the program's data files.

#include "display/PlaceholderForm.h"

class TDataImport : public TPlaceholderForm {
    Q_OBJECT
public:
    explicit TDataImport(QWidget* owner = nullptr) : TPlaceholderForm("DataImportForm", "Zozozor dataimport", owner) {}
};
