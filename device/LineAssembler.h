#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace zr {

// Turns the received byte stream into complete lines. Every line end (CR LF, a lone CR, a lone
// LF) becomes CR LF and ends one line; a CR that ends one chunk ends its line at once, so when
// its LF only arrives with the next chunk, that LF makes an extra empty line.
//
// The partial line after the last line end (ReceiveBuffer) survives between chunks and across
// closing and reopening the port. Bytes are decoded from windows-1251, which maps every byte
// to one character, so a line encoded again gives back exactly the bytes received.
class LineAssembler final
{
public:
    static constexpr qsizetype kDefaultMaxLineLength = 64 * 1024;

    explicit LineAssembler(qsizetype maxLineLength = kDefaultMaxLineLength);

    // Appends one chunk and moves every line it completes to ReceivedLines. Returns how many
    // over-long lines started being dropped in this chunk: a line that grows past the limit
    // without a line end is discarded, and assembling resumes after its line end.
    int append(QByteArrayView bytes);

    const QString& ReceiveBuffer() const { return m_buffer; }
    // Forgets the unfinished line: after a lost connection nothing can complete it, and joined to
    // the first bytes of the next connection it would read as a reply that was never sent.
    void discardPartialLine();
    bool discarding() const { return m_discarding; }
    qsizetype maxLineLength() const { return m_maxLineLength; }

    // Complete lines, each ending with CR LF, waiting to be handled, oldest first.
    QStringList ReceivedLines;

private:
    void endLine();

    QString m_buffer;
    qsizetype m_maxLineLength;
    bool m_discarding = false;
};

} // namespace zr
