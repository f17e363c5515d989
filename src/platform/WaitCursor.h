#pragma once
// The hourglass cursor of the whole program while a long piece of work runs: shown for the
// lifetime of a WaitCursor, the default cursor again afterwards (also when the work ends by
// an exception). Without a GUI application nothing happens.

class WaitCursor {
public:
    explicit WaitCursor(bool show = true);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_ = false;
};
