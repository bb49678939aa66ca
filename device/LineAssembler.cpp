#include "device/LineAssembler.h"

#include "document/Cp1251.h"

namespace zr {

LineAssembler::LineAssembler(qsizetype maxLineLength) : m_maxLineLength(maxLineLength > 0 ? maxLineLength : 1) {}

int LineAssembler::append(QByteArrayView bytes)
{
    // Only the new bytes are scanned: after every chunk ReceiveBuffer holds no CR or LF at all,
    // so what came before can never change how the new bytes split.
    const QString text = Cp1251::decode(bytes);
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    int dropped = 0;

    auto take = [&](qsizetype from, qsizetype to) {
        if (m_discarding || from == to)
            return;
        if (m_buffer.size() + (to - from) > m_maxLineLength) {
            m_buffer.clear();
            m_buffer.squeeze();
            m_discarding = true;
            ++dropped;
            return;
        }
        m_buffer.append(QStringView(data + from, to - from));
    };

    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        take(start, i);
        endLine();
        // A CR ends its line at once; only an LF right after it in the same chunk belongs to it.
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    take(start, n);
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
