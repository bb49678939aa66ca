#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace zr::fuzz {

// A broken property is a finding like a crash: say which one and stop, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* property, const QString& detail = QString())
{
    std::fprintf(stderr, "\n*** property broken: %s\n%s\n", property, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool condition, const char* property, const QString& detail = QString())
{
    if (!condition)
        fail(property, detail);
}

} // namespace zr::fuzz
