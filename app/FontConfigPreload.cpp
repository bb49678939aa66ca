#include "app/FontConfigPreload.h"

#include <system_error>

#ifdef ZR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace zr {

FontConfigPreload::FontConfigPreload()
{
#ifdef ZR_HAVE_FONTCONFIG
    // Safe beside a load started elsewhere: fontconfig keeps the first configuration made.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration itself when it first needs it.
    }
#endif
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace zr
