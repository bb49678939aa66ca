#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The single-byte code page of configuration files and of the serial line. Decoding maps all
// 256 byte values one-to-one, so bytes read and written back stay the same bytes.
namespace zr::Cp1251 {

QString decode(QByteArrayView bytes);
// Decodes `bytes` onto the end of `out`, without an intermediate string.
void decodeAppend(QByteArrayView bytes, QString& out);

// Encodes one Unicode code point; false when the code page cannot represent it.
bool encodeChar(char32_t codePoint, char* out);

// Characters the code page cannot represent become `replacement`; `lossless` tells whether any did.
QByteArray encode(QStringView text, char replacement = '?', bool* lossless = nullptr);

} // namespace zr::Cp1251
