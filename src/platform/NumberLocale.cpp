#include "platform/NumberLocale.h"

#include <clocale>

void UseProgramNumberFormat() { std::setlocale(LC_NUMERIC, "C"); }
