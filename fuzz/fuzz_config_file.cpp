// Any bytes, read as a configuration file: a read that succeeds must survive a save and a second
// read unchanged, and the saved bytes must be a fixed point of the writer. A failed read must
// leave the target document as it was. Only a file with a byte-order mark may read and then fail
// to save, with a message.

#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/ConfigFileWriter.h"
#include "fuzz/FuzzSupport.h"
#include "support/DocumentText.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

using namespace zr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // One target document for every input, put back to the sentinel only after a read replaced it.
    static ConfigDocument first;
    static bool touched = true;
    if (touched) {
        first.clear();
        first.createRoot(QStringLiteral("sentinel"))->setAttribute(QStringLiteral("kept"), QStringLiteral("1"));
    }
    static const QString before = test::documentText(first);
    const LoadResult read1 = ConfigFileReader::readBytes(input, first);
    if (read1.status == LoadResult::Status::Error) {
        fuzz::check(test::documentText(first) == before, "a failed read leaves the document untouched");
        fuzz::check(!read1.error.message.isEmpty(), "a failed read says why");
        touched = false;
        return 0;
    }
    touched = true;

    const Result<QByteArray> written = ConfigFileWriter::toBytes(first);
    if (!written.ok()) {
        // A byte-order mark decides how a file is read, but it is saved in the code page its
        // declaration names, which need not hold every name that was read: that save fails and
        // says so. Read in the code page it names, a file can always be saved in it.
        const bool marked =
            input.startsWith("\xEF\xBB\xBF") || input.startsWith("\xFF\xFE") || input.startsWith("\xFE\xFF");
        fuzz::check(marked, "a document that was read can be written", written.error());
        fuzz::check(!written.error().isEmpty(), "a failed save says why");
        return 0;
    }
    const QByteArray& saved = written.value();

    ConfigDocument second;
    const LoadResult read2 = ConfigFileReader::readBytes(saved, second);
    fuzz::check(read2.status == read1.status, "the saved file reads back with the same status",
                read2.error.message + QLatin1Char('\n') + QString::fromLatin1(saved.toPercentEncoding()));
    const QString a = test::documentText(first);
    const QString b = test::documentText(second);
    fuzz::check(a == b, "the saved file reads back as the same document", a + QLatin1String("---\n") + b);

    const QByteArray savedAgain = ConfigFileWriter::toBytes(second).value();
    fuzz::check(savedAgain == saved, "saving the read-back document gives the same bytes");
    return 0;
}
