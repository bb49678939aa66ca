/*
 * Converts between code page bytes and UTF-16 text through one 128-entry table. Values below 0x80
 * pass unchanged both ways. Decoding indexes the table with the byte less 0x80, while encoding
 * looks the character up in a hash built from that same table, so the two directions cannot drift
 * apart.
 */
#include "base/Cp1251.h"

#include <QHash>

namespace zr::Cp1251 {

namespace {

// Upper half of the code page. The one byte the code page leaves undefined (0x98) maps to
// U+0098, so every byte value decodes and encodes back to itself.
constexpr char16_t kUpper[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

const QHash<char16_t, char>& reverseTable()
{
    // Built on the first call and only read afterwards; C++ makes the initialisation of a local
    // static safe between threads. Entry 64, U+0410, is stored as byte 0x80 + 64 = 0xC0.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 128; ++i)
            t.insert(kUpper[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char c : bytes) {
        // Plain char may be signed, so without the cast 0xC0 could be negative and miss the table.
        // As unsigned it gives index 0xC0 - 0x80 = 64.
        const auto b = static_cast<unsigned char>(c);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : kUpper[b - 0x80]);
    }
    return out;
}

void decodeAppend(QByteArrayView bytes, QString& out)
{
    // The old length is taken before the resize and the pointer after it, since growing may move
    // the buffer.
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    QChar* dst = out.data() + at;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = QChar(b < 0x80 ? char16_t(b) : kUpper[b - 0x80]);
    }
}

// Writes to `out` only on success; encode() puts its replacement there after a failure.
bool encodeChar(char32_t c, char* out)
{
    if (c < 0x80) {
        *out = static_cast<char>(c);
        return true;
    }
    // The cast below would cut off the high bits: U+10410 would become U+0410 and wrongly encode
    // as 0xC0.
    if (c > 0xFFFF)
        return false;
    const auto& table = reverseTable();
    const auto it = table.constFind(static_cast<char16_t>(c));
    if (it == table.constEnd())
        return false;
    *out = *it;
    return true;
}

QByteArray encode(QStringView text, char replacement, bool* lossless)
{
    // Every character gives one byte and a surrogate pair one for both, so the bytes are
    // written in place and the surplus cut at the end.
    QByteArray out;
    out.reserve(text.size());
    out.resize(text.size());
    char* to = out.data();
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
            continue;
        }
        // A joined pair lies above 0xFFFF, so encodeChar() refuses it and one replacement stands
        // for both halves. A lone surrogate is not in the table and is replaced too.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (!encodeChar(c, to)) {
            *to = replacement;
            ok = false;
        }
        ++to;
    }
    out.truncate(to - out.constData());
    if (lossless)
        *lossless = ok;
    return out;
}

} // namespace zr::Cp1251
