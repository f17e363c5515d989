#include "base/MappedPages.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <mutex>

namespace {

// Where a bus error of the pages this thread reads goes.
thread_local sigjmp_buf* pageReadEscape = nullptr;
thread_local const unsigned char* pageReadBegin = nullptr;
thread_local std::size_t pageReadLength = 0;

std::mutex pageReadLock;
int pageReaders = 0;
struct sigaction actionBeforePageReads {};

void onPageReadBusError(int signal, siginfo_t* info, void* context)
{
    const auto* at = static_cast<const unsigned char*>(info->si_addr);
    if (pageReadEscape && at >= pageReadBegin && at < pageReadBegin + pageReadLength) siglongjmp(*pageReadEscape, 1);
    if ((actionBeforePageReads.sa_flags & SA_SIGINFO) && actionBeforePageReads.sa_sigaction) {
        actionBeforePageReads.sa_sigaction(signal, info, context);
    } else if (!(actionBeforePageReads.sa_flags & SA_SIGINFO) && actionBeforePageReads.sa_handler != SIG_DFL &&
               actionBeforePageReads.sa_handler != SIG_IGN) {
        actionBeforePageReads.sa_handler(signal);
    } else {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

// The first reader puts the handler in place, the last gives the action before back (unless
// a handler put in place after ours is there now: it gives ours back when its work ends).
void enterPageReads()
{
    const std::lock_guard<std::mutex> guard(pageReadLock);
    if (pageReaders++ > 0) return;
    struct sigaction action {};
    action.sa_sigaction = onPageReadBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &actionBeforePageReads);
}

void leavePageReads()
{
    const std::lock_guard<std::mutex> guard(pageReadLock);
    if (--pageReaders > 0) return;
    struct sigaction now {};
    if (::sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onPageReadBusError)
        ::sigaction(SIGBUS, &actionBeforePageReads, nullptr);
}

} // namespace

MappedPageReads::MappedPageReads() { enterPageReads(); }

MappedPageReads::~MappedPageReads() { leavePageReads(); }

bool ReadMappedPages(const unsigned char* begin, std::size_t length, void (*work)(void*), void* context)
{
    const MappedPageReads handler;
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        pageReadEscape = nullptr;
        return false;
    }
    pageReadBegin = begin;
    pageReadLength = length;
    pageReadEscape = &jump;
    // The handler must see the escape set for the whole of the work.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    work(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pageReadEscape = nullptr;
    return true;
}
