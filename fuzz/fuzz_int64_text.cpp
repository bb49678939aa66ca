// Any text against a reference reading of signed 64-bit integer texts. The reference follows
// the documented grammar with 128-bit arithmetic, so overflow is seen, not guessed.
// Input: byte 0 picks UTF-8 or Latin-1 for the rest (Latin-1 reaches every 8-bit character).

#include "document/ValueValidation.h"
#include "fuzz/FuzzSupport.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

using namespace zr;

namespace {

// Works from left to right: blanks, one optional sign, one optional base prefix, then digits to
// the end. The sign comes before the prefix, so "-$10" gives -16 while "$-10" is refused at the
// '-'.
std::optional<qint64> referenceParse(const QString& text)
{
    // The limit counts UTF-8 bytes, not characters, and includes leading blanks: 255 bytes pass,
    // 256 do not, and a Latin-1 character above 0x7F counts as two.
    if (text.isEmpty() || text.toUtf8().size() >= 256)
        return std::nullopt;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    const QString rest = text.mid(i);
    int base = 10;
    qsizetype skip = 0;
    // A leading zero alone selects no base, so "010" stays decimal and reads as 10.
    if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        skip = 2;
    } else if (rest.startsWith(QLatin1Char('$')) || rest.startsWith(QLatin1Char('x')) ||
               rest.startsWith(QLatin1Char('X'))) {
        base = 16;
        skip = 1;
    } else if (rest.startsWith(QLatin1Char('%'))) {
        base = 2;
        skip = 1;
    } else if (rest.startsWith(QLatin1Char('&'))) {
        base = 8;
        skip = 1;
    }
    const QString digits = rest.mid(skip);
    // A lone sign, a bare prefix such as "0x" or a text of blanks ends here.
    if (digits.isEmpty())
        return std::nullopt;
    __int128 magnitude = 0;
    for (const QChar c : digits) {
        const ushort u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        // Trailing blanks fail here too, as does a digit too large for the base, such as the 2 in
        // "%12".
        if (d < 0 || d >= base)
            return std::nullopt;
        magnitude = magnitude * base + d;
        // Stopping just past 2^64 keeps the next step below 2^69, so a long run of digits cannot
        // overflow the 128 bits.
        if (magnitude > (__int128(1) << 64))
            return std::nullopt;
    }
    const __int128 value = negative ? -magnitude : magnitude;
    // The sign is applied before the range test, so "-9223372036854775808" passes but the same
    // digits without the minus do not. "$FFFFFFFFFFFFFFFF" is refused, not wrapped to -1.
    if (value < std::numeric_limits<qint64>::min() || value > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without the selector byte, data[0] would be out of bounds and size - 1 would wrap.
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString text = (data[0] & 1) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);

    qint64 value = 0;
    const bool ok = isInt64Text(text, &value);
    const std::optional<qint64> expected = referenceParse(text);
    fuzz::check(ok == expected.has_value(), "accepts exactly what the reference accepts", text);
    if (ok) {
        fuzz::check(value == *expected, "reads the reference value",
                    text + QLatin1String(" -> ") + QString::number(value));
        qint64 again = 0;
        fuzz::check(isInt64Text(QString::number(value), &again) && again == value, "a value's decimal text reads back");
    }
    fuzz::check(isInt64Text(text, nullptr) == ok, "the answer does not depend on asking for the value");
    return 0;
}
