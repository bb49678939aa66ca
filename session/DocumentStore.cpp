#include "session/DocumentStore.h"

#include "document/ConfigDocument.h"
#include "document/DeviceCatalogue.h"
#include "document/Parameter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zr {

namespace {

// A class of its own, so that lupdate files the texts under the context they are looked up by.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(DocumentStore)
};

bool holdsParameters(const ConfigDocument& document)
{
    bool found = false;
    const ConfigElement* root = document.rootElement();
    forEachParameter(root, [&found](const ConstParameter&) {
        found = true;
        return false;
    });
    return found;
}

#ifdef Q_OS_UNIX
// True when `path` names a FIFO.
bool isFifo(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

SaveResult saveIntoFifoWithReader(const ConfigDocument& document, const QString& path)
{
    // Opened without waiting: with nobody reading, a plain open would hold the program until a
    // reader came. The descriptor that found the reader is the one written through, as a reader
    // may take the end of a writer for the end of its input.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return SaveResult(Failure{Text::tr("Не удалось записать в %1: %2")
                                      .arg(path, error == ENXIO ? Text::tr("из канала никто не читает")
                                                                : QString::fromLocal8Bit(std::strerror(error)))});
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile target;
    if (!target.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SaveResult(Failure{Text::tr("Не удалось записать в %1: %2").arg(path, target.errorString())});
    }
    const Result<QByteArray> bytes = ConfigFileWriter::toBytes(document);
    if (!bytes)
        return SaveResult(Failure{bytes.error()});
    // A reader that leaves before the end would end the program with SIGPIPE: the signal waits
    // blocked meanwhile and is taken back, and the write fails instead.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const bool written = target.write(bytes.value()) == bytes.value().size();
    const QString reason = target.errorString();
    if (!written) {
        const timespec none = {0, 0};
        ::sigtimedwait(&pipeSignal, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!written)
        return SaveResult(Failure{Text::tr("Не удалось записать в %1: %2").arg(path, reason)});
    return SaveResult();
}
#endif

} // namespace

OpenedFile DocumentStore::open(const QString& path, ConfigDocument& document)
{
    OpenedFile opened;
    // The reader refuses folders, FIFOs and devices itself, so nothing blocks on them.
    opened.load = ConfigFileReader::readFile(path, document);
    const QFileInfo info(path);
    switch (opened.load.status) {
    case LoadResult::Status::Error:
        if (!info.exists())
            opened.status = OpenedFile::Status::Missing;
        else if (!info.isFile() || !info.isReadable())
            opened.status = OpenedFile::Status::NotReadable;
        else
            opened.status = OpenedFile::Status::Malformed;
        break;
    case LoadResult::Status::NoDocument:
        opened.status = OpenedFile::Status::NoElement;
        opened.emptyFile = info.size() == 0;
        break;
    case LoadResult::Status::Ok:
        opened.status = holdsParameters(document) ? OpenedFile::Status::Opened : OpenedFile::Status::NoParameters;
        break;
    }
    return opened;
}

SaveResult DocumentStore::save(const ConfigDocument& document, const QString& path, ReaderWait wait)
{
#ifdef Q_OS_UNIX
    if (wait == ReaderWait::FailWithoutReader && isFifo(path))
        return saveIntoFifoWithReader(document, path);
#else
    Q_UNUSED(wait);
#endif
    return ConfigFileWriter::writeFile(document, path);
}

ChosenTemplate DocumentStore::loadTemplate(int position, ConfigDocument& document)
{
    ChosenTemplate chosen;
    chosen.model = DeviceCatalogue::model(position);
    if (!chosen.model || position <= DeviceCatalogue::kUnknown) {
        chosen.status = ChosenTemplate::Status::UnknownModel;
        return chosen;
    }
    chosen.load = DeviceCatalogue::loadTemplate(position, document);
    chosen.status = chosen.load.ok() ? ChosenTemplate::Status::Loaded : ChosenTemplate::Status::Unreadable;
    return chosen;
}

ChosenTemplate DocumentStore::loadTemplate(const QString& modelName, ConfigDocument& document)
{
    return loadTemplate(DeviceCatalogue::positionOf(modelName), document);
}

QString DocumentStore::modelNames()
{
    QStringList names;
    for (int position = DeviceCatalogue::kUnknown + 1; position < DeviceCatalogue::count(); ++position)
        names.append(DeviceCatalogue::model(position)->modelName);
    return names.join(QLatin1String(", "));
}

} // namespace zr
