// The numbers the import window shows in its fields and its report.

#include "import/ImportSettings.h"
#include "base/TextNumbers.h"

#include <gtest/gtest.h>

#include <string>

// Values taken from single-precision header fields show the digits they were written with;
// values of double precision keep the field's digits; exponents lose "+" and leading zeros.
TEST(ImportNumberTextTest, SinglePrecisionValuesWithoutBinaryNoise)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {16.3f, 10, "16.3"},               // %.10G would give 16.30000019
        {-0.1f, 10, "-0.1"},               // -0.1000000015
        {0.4f, 7, "0.4"},                  // 0.4000000 -> %.7G gives 0.4 as well
        {5432123.5f, 10, "5432123.5"},     // a coordinate that a float holds exactly
        {16.30000024, 10, "16.30000024"},  // typed with these digits: not a float's value
        {5432123.45, 10, "5432123.45"},
        {1.0 / 3.0, 7, "0.3333333"},
        {0.0, 10, "0"},
        {1000.0f, 10, "1000"},             // never 1E3 for a number the field shows plainly
        {200.0f, 7, "200"},
        {120.0f, 10, "120"},
        {1e-6f, 7, "1E-6"},
        {2.5e10, 10, "2.5E10"},            // exponent of the precision or more: E form
        {1.5e12f, 7, "1.5E12"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportNumberText(c.value, c.digits), c.text) << c.text;
    DecimalSeparator = ',';
    EXPECT_EQ(ImportNumberText(16.3f, 10), "16,3");
    DecimalSeparator = '.';
}
