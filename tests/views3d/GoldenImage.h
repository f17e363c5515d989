#pragma once
// Comparison of a drawn picture with a stored one in tests/fixtures/golden.

#include "support/TestPaths.h"
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The image matches the stored one when every pixel has a pixel of (nearly) the same colour
// within one pixel in the other picture, both ways. QUODAX_UPDATE_GOLDEN=<folder> writes the
// picture there instead.
inline void ExpectGoldenImage(const QImage& image, const std::string& name)
{
    if (const char* out = std::getenv("QUODAX_UPDATE_GOLDEN")) {
        image.save(QDir(QString::fromLocal8Bit(out)).filePath(QString::fromStdString(name)));
        return;
    }
    const QImage golden(QString::fromStdString(std::string(QUODAX_FIXTURES_DIR) + "/golden/" + name));
    ASSERT_FALSE(golden.isNull()) << name;
    ASSERT_EQ(golden.size(), image.size()) << name;
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    const auto covered = [&](const QImage& a, const QImage& b) {
        int misses = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u >= 0 && v >= 0 && u < b.width() && v < b.height()) found = near(a.pixel(x, y), b.pixel(u, v));
                    }
                misses += !found;
            }
        return misses;
    };
    const QImage a = image.convertToFormat(QImage::Format_RGB32), b = golden.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(covered(a, b), 0) << name;
    EXPECT_EQ(covered(b, a), 0) << name;
}

