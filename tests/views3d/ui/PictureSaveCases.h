#pragma once
// "copy to file" of a window driven through the scripted save dialog: per case the name typed
// and the file type chosen, then the file that must hold the picture, told by its first bytes.

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct PictureSaveCase {
    const char* typed;   // the name typed in the dialog
    int type;            // the file type chosen (0: the dialog left at its first)
    const char* written; // the file that holds the picture
    const char* magic;   // its first bytes
};

// Runs `save` once per case with the dialog answering the folder's file `typed` and the type;
// nothing is said, and the file written begins with the magic bytes and reads as a picture.
inline void CheckPictureSaves(const TempDir& dir, const std::vector<PictureSaveCase>& cases,
                              const std::function<void()>& save)
{
    for (const PictureSaveCase& c : cases) {
        Dialogs().reset();
        Dialogs().queueFileChoice({dir.file(c.typed)}, c.type);
        save();
        EXPECT_TRUE(Dialogs().texts().empty()) << c.typed << ": " << ::testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(ReadWholeFile(dir.file(c.written)).substr(0, std::strlen(c.magic)), c.magic)
            << c.typed << " as type " << c.type;
        EXPECT_FALSE(QImage(QString::fromStdString(dir.file(c.written))).isNull()) << c.written;
    }
}
