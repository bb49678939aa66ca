#pragma once

#include <thread>

namespace zr {

// Loads the system's font configuration on a thread of its own while the application object and
// the settings are made. Reading the configuration files is the largest single step of a window
// program's start, and nothing needs fonts before the first widget is made; Qt finds the
// configuration already loaded. wait() before the first widget; also the destructor waits.
// Where the fonts are not found through fontconfig, it does nothing.
class FontConfigPreload final
{
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace zr
