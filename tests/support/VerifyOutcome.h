#pragma once

#include <QTest>

// Fails the test with the callee's own reason when an Outcome or a Result is a failure.
#define ZR_VERIFY_OK(expression)                                                                                       \
    do {                                                                                                               \
        const auto& zrVerified = (expression);                                                                         \
        QVERIFY2(zrVerified.ok(), qPrintable(zrVerified.error()));                                                     \
    } while (false)
