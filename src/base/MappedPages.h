#pragma once
// Reading pages of a mapped file that another program may cut short meanwhile: touching a page
// beyond the file's new end raises a bus error. Work run by ReadMappedPages ends there instead
// and the call answers false; a bus error anywhere else goes to the action in place before.
// Any number of threads may read at once.

#include <cstddef>

// Runs work(context); false when it touched a missing page of [begin, begin + length) and
// was ended there (it must leave nothing that needs undoing at any point).
bool ReadMappedPages(const unsigned char* begin, std::size_t length, void (*work)(void*), void* context);

// Keeps the bus-error handler in place for its lifetime, so that many short ReadMappedPages
// calls of one pass do not each put it in place and take it away.
class MappedPageReads {
public:
    MappedPageReads();
    ~MappedPageReads();
    MappedPageReads(const MappedPageReads&) = delete;
    MappedPageReads& operator=(const MappedPageReads&) = delete;
};
