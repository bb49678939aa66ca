#include "device/LineAssembler.h"

#include "base/Cp1251.h"

namespace zr {

LineAssembler::LineAssembler(qsizetype maxLineLength) : m_maxLineLength(maxLineLength > 0 ? maxLineLength : 1) {}

int LineAssembler::append(QByteArrayView bytes)
{
    // Only the new bytes are scanned: after every chunk ReceiveBuffer holds no CR or LF at all,
    // so what came before can never change how the new bytes split. Every byte decodes to one
    // character and only the bytes CR and LF decode to CR and LF, so the bytes are split as
    // they are and each piece is decoded straight into the line, which gets room for its line
    // end at once when it has one.
    const char* data = bytes.data();
    const qsizetype n = bytes.size();
    int dropped = 0;

    auto take = [&](qsizetype from, qsizetype to, bool ended) {
        if (m_discarding || from == to)
            return;
        if (m_buffer.size() + (to - from) > m_maxLineLength) {
            m_buffer.clear();
            m_buffer.squeeze();
            m_discarding = true;
            ++dropped;
            return;
        }
        if (ended && m_buffer.isEmpty())
            m_buffer.reserve(to - from + 2);
        Cp1251::decodeAppend(bytes.sliced(from, to - from), m_buffer);
    };

    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        take(start, i, true);
        endLine();
        // A CR ends its line at once; only an LF right after it in the same chunk belongs to it.
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    take(start, n, false);
    return dropped;
}

void LineAssembler::discardPartialLine()
{
    m_buffer.clear();
    m_discarding = false;
}

void LineAssembler::endLine()
{
    if (m_discarding) {
        m_discarding = false;
        return;
    }
    m_buffer.append(QLatin1String("\r\n"));
    ReceivedLines.append(m_buffer);
    m_buffer.clear();
}

} // namespace zr
