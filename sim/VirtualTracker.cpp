/*
 * Plays a tracker at the far end of a pseudo-terminal: bytes read from the master become lines,
 * lines become commands, and replies go back with the timing of a serial line. readMaster stamps
 * each chunk with the time its last byte would arrive and calls service, which hands due lines to
 * handleLine and moves due replies to the write backlog. scheduleNext arms one timer for the
 * nearest pending time, and that timer calls service again. A receive capacity above zero swaps
 * the plain line splitting for serviceBuffered, which can lose bytes. Parameters and behaviour
 * settings outlive closeFds.
 */
#include "sim/VirtualTracker.h"

#include "base/Cp1251.h"
#include "document/CommandTable.h"
#include "document/ConfigDocument.h"
#include "document/ConfigFileReader.h"
#include "document/DeviceCatalogue.h"
#include "document/Parameter.h"
#include "sim/PreciseTimer.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace zr {

namespace {

// Unpaced split replies still need to reach the reader in separate reads, so their pieces
// leave a little apart.
constexpr qint64 kSplitGapNs = 200000;

// Without raw mode the terminal layer would echo input back and translate CR and LF, so the bytes
// on the two sides would differ.
bool makeRaw(int fd)
{
    termios attributes{};
    if (::tcgetattr(fd, &attributes) != 0)
        return false;
    ::cfmakeraw(&attributes);
    return ::tcsetattr(fd, TCSANOW, &attributes) == 0;
}

// Folds a to z alone and leaves other letters as they are. Ids are folded here both when stored
// and when looked up, so ab1 and AB1 name one parameter.
QString upperAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

} // namespace

VirtualTracker::VirtualTracker(QObject* parent) : QObject(parent), m_random(1)
{
    m_model = DeviceCatalogue::trackerIdentities().value(0);
    m_timer = std::make_unique<PreciseTimer>();
    connect(m_timer.get(), &PreciseTimer::timeout, this, &VirtualTracker::service);
}

VirtualTracker::~VirtualTracker()
{
    closeFds();
}

Outcome VirtualTracker::start()
{
    if (isRunning())
        return Outcome();
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return Failure{QString::fromLocal8Bit(::strerror(errno))};
    makeRaw(master);
    makeRaw(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_master = master;
    // The slave stays open here too: without any holder the master reports a hang-up on every
    // poll between two opens of the port, and the read notifier would spin.
    m_slave = slave;
    m_portPath = QString::fromLocal8Bit(name);
    m_readNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &VirtualTracker::readMaster);
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
    // A pseudo-terminal is nearly always writable, so this notifier would fire without end;
    // writeMaster enables it only while bytes are waiting.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, &VirtualTracker::writeMaster);
    m_unlocked = false;
    return Outcome();
}

// The link keeps one path while the terminal behind it changes: after a restart it is removed and
// made anew for the new m_portPath. If the folder or the link cannot be made, the terminal's own
// path is returned; when stopped, the last known one.
QString VirtualTracker::privatePortPath()
{
    if (!isRunning())
        return m_portPath;
    if (!m_linkDir)
        m_linkDir = std::make_unique<QTemporaryDir>();
    const QString link = m_linkDir->filePath(QStringLiteral("port"));
    if (QFile::symLinkTarget(link) == m_portPath)
        return link;
    QFile::remove(link);
    return m_linkDir->isValid() && QFile::link(m_portPath, link) ? link : m_portPath;
}

void VirtualTracker::unplug()
{
    if (!isRunning())
        return;
    // Closed before the signal, so a slot already finds the tracker stopped and may start it
    // again.
    closeFds();
    Q_EMIT unplugged();
}

void VirtualTracker::closeFds()
{
    // Notifiers go before their descriptor is closed, or they would watch a number the system may
    // give to another file.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_timer)
        m_timer->disarm();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
    m_inbound.clear();
    m_outbound.clear();
    m_writeBacklog.clear();
    m_lineBuffer.clear();
    m_rxHeld.clear();
    m_rxObeyed = 0;
}

bool VirtualTracker::setModel(const QString& name)
{
    const std::optional<TrackerIdentity> identity = DeviceCatalogue::trackerIdentity(name);
    if (!identity)
        return false;
    m_model = *identity;
    return true;
}

Outcome VirtualTracker::loadTemplate()
{
    ConfigDocument document;
    return loadRead(DeviceCatalogue::loadTemplate(m_model.position, document), document);
}

Outcome VirtualTracker::loadFile(const QString& path)
{
    ConfigDocument document;
    return loadRead(ConfigFileReader::readFile(path, document), document);
}

Outcome VirtualTracker::loadRead(const LoadResult& read, const ConfigDocument& document)
{
    if (!read.ok())
        return Failure{read.error.message};
    loadParameters(document.rootElement());
    return Outcome();
}

void VirtualTracker::loadParameters(const ConfigElement* root)
{
    m_params.clear();
    m_order.clear();
    forEachParameter(root, [this](const ConstParameter& p) {
        const QString id = upperAscii(p.id());
        // Of a repeated id the first wins, in value and in place.
        if (!m_params.contains(id)) {
            m_params.insert(id, Parameter{id, p.value(), p.type(), p.minimum(), p.maximum()});
            m_order.append(id);
        }
    });
}

void VirtualTracker::setParameters(const QList<QPair<QString, QString>>& idValues)
{
    m_params.clear();
    m_order.clear();
    for (const auto& [rawId, value] : idValues) {
        const QString id = upperAscii(rawId);
        if (m_params.contains(id)) {
            // Here the last value of a repeated id wins, while its place in m_order stays that of
            // the first: A=1, B=2, A=3 gives A=3, B=2.
            m_params[id].value = value;
            continue;
        }
        m_params.insert(id, Parameter{id, value, {}, {}, {}});
        m_order.append(id);
    }
}

bool VirtualTracker::hasParameter(const QString& id) const
{
    return m_params.contains(upperAscii(id));
}

QString VirtualTracker::value(const QString& id) const
{
    return m_params.value(upperAscii(id)).value;
}

void VirtualTracker::setValue(const QString& id, const QString& value)
{
    const QString key = upperAscii(id);
    auto it = m_params.find(key);
    if (it == m_params.end()) {
        m_params.insert(key, Parameter{key, value, {}, {}, {}});
        m_order.append(key);
        return;
    }
    it->value = value;
}

// Moves each number by one, up while it is below the maximum and otherwise down. With limits 0 and
// 5, 4 becomes 5 and 5 becomes 4; at equal limits the value stays; text that is no number becomes
// the minimum, or 1 without one.
void VirtualTracker::varyValues()
{
    for (Parameter& p : m_params) {
        bool minOk = false;
        bool maxOk = false;
        const qint64 min = p.min.toLongLong(&minOk);
        const qint64 max = p.max.toLongLong(&maxOk);
        if (p.type == QLatin1String("string")) {
            // A string's maximum is read as its length, held to 0 to 255, or 16 when absent. Id AB
            // becomes SAB, and TAB on the next call.
            qsizetype limit = maxOk ? qsizetype(std::clamp<qint64>(max, 0, 255)) : 16;
            QString candidate = (QStringLiteral("S") + p.id).left(limit);
            if (candidate == p.value)
                candidate = (QStringLiteral("T") + p.id).left(limit);
            if (candidate != p.value || limit > 0)
                p.value = candidate;
            continue;
        }
        bool ok = false;
        const qint64 current = p.value.toLongLong(&ok);
        qint64 next = 1;
        if (!ok)
            next = minOk ? min : 1;
        else if (!maxOk || current < max)
            next = current == LLONG_MAX ? current - 1 : current + 1;
        else if (!minOk || current > min)
            next = current - 1;
        else
            next = current;
        p.value = QString::number(next);
    }
}

void VirtualTracker::setSplitWrites(bool split, quint32 seed)
{
    m_split = split;
    m_random.seed(seed);
}

void VirtualTracker::setSilentIds(const QStringList& ids)
{
    m_silentIds.clear();
    for (const QString& id : ids)
        m_silentIds.append(upperAscii(id));
}

void VirtualTracker::setInvalidIds(const QStringList& ids)
{
    m_invalidIds.clear();
    for (const QString& id : ids)
        m_invalidIds.append(upperAscii(id));
}

// A write to one of these ids stores and reports the value given here, whatever was sent.
void VirtualTracker::setStoredValues(const QHash<QString, QString>& idValues)
{
    m_storedValues.clear();
    for (auto it = idValues.cbegin(); it != idValues.cend(); ++it)
        m_storedValues.insert(upperAscii(it.key()), it.value());
}

// A write to these ids is confirmed with the new value but not kept, so a later getparam shows the
// old one.
void VirtualTracker::setStaleWriteIds(const QStringList& ids)
{
    m_staleWriteIds.clear();
    for (const QString& id : ids)
        m_staleWriteIds.append(upperAscii(id));
}

void VirtualTracker::setRefusedValueIds(const QStringList& ids)
{
    m_refusedValueIds.clear();
    for (const QString& id : ids)
        m_refusedValueIds.append(upperAscii(id));
}

// Each entry is used up by one command: an id listed once misses its first answer and replies from
// then on.
void VirtualTracker::setSilentOnceIds(const QStringList& ids)
{
    m_silentOnceIds.clear();
    for (const QString& id : ids)
        m_silentOnceIds.append(upperAscii(id));
}

// At 115200 baud this is 86805 ns, cut to a whole number; 0 means an unpaced line.
qint64 VirtualTracker::nsPerByte() const
{
    // Ten bits per byte: start bit, eight data bits, stop bit.
    return m_baud > 0 ? 10000000000LL / m_baud : 0;
}

void VirtualTracker::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_bytesIn += n;
        const qint64 now = PreciseTimer::nowNs();
        qint64 due = now;
        if (m_baud > 0) {
            // Due when the chunk's last byte would have arrived, counted from the end of the
            // previous chunk if the line is still busy. 10 bytes at 115200 baud take 868050 ns,
            // and a second such chunk read at once is due after 1736100 ns.
            due = std::max(now, m_rxFreeNs) + n * nsPerByte();
            m_rxFreeNs = due;
        }
        m_inbound.push_back(Chunk{QByteArray(buffer, n), due});
    }
    service();
}

void VirtualTracker::service()
{
    if (!isRunning())
        return;
    const qint64 now = PreciseTimer::nowNs();
    if (m_rxCapacity > 0)
        serviceBuffered(now);
    while (m_rxCapacity == 0 && !m_inbound.empty() && m_inbound.front().dueNs <= now) {
        const Chunk chunk = std::move(m_inbound.front());
        m_inbound.pop_front();
        m_lineBuffer.append(chunk.bytes);
        qsizetype start = 0;
        for (qsizetype i = 0; i < m_lineBuffer.size(); ++i) {
            const char c = m_lineBuffer.at(i);
            if (c != '\r' && c != '\n')
                continue;
            // Empty lines are skipped, so CR LF ends one line and not two.
            if (i > start)
                handleLine(m_lineBuffer.mid(start, i - start), chunk.dueNs);
            start = i + 1;
            // A slot of lineReceived may have unplugged the port, which empties m_lineBuffer;
            // start would then point past its end.
            if (!isRunning())
                return;
        }
        m_lineBuffer.remove(0, start);
    }
    if (!isRunning())
        return;
    while (!m_outbound.empty() && m_outbound.front().dueNs <= now) {
        m_writeBacklog.append(m_outbound.front().bytes);
        m_outbound.pop_front();
    }
    writeMaster();
    scheduleNext();
}

// With a receive buffer, arrivals (byte by byte, at the line's pace) and the device's takes of
// whole lines are played in the order of their times, up to now: a byte that arrives while the
// buffer is full is lost, and a line is taken only when the replies to the last one have left.
void VirtualTracker::serviceBuffered(qint64 now)
{
    const qint64 perByte = nsPerByte();
    for (;;) {
        const qint64 takeAt = bufferedTakeNs();
        qint64 arriveAt = LLONG_MAX;
        if (!m_inbound.empty()) {
            const Chunk& chunk = m_inbound.front();
            // dueNs is the time of the last byte, so earlier ones are counted back from it: 4
            // bytes due at 1000 with 100 per byte arrive at 700, 800, 900 and 1000.
            arriveAt = chunk.dueNs - (chunk.bytes.size() - 1 - chunk.taken) * perByte;
        }
        const qint64 next = std::min(takeAt, arriveAt);
        if (next > now)
            return;
        // The clock follows the event being played, not this wake-up, and never runs back, so
        // replies keep their timing when service comes late.
        m_rxClockNs = std::max(m_rxClockNs, next);
        // On a tie the take goes first, so the byte arriving at that instant finds the room it
        // frees.
        if (takeAt > arriveAt) {
            Chunk& chunk = m_inbound.front();
            if (m_rxHeld.size() >= m_rxCapacity && m_rxObeyed == 0 && takeAt == LLONG_MAX) {
                // A full buffer without a line end in it never empties: the device drops it.
                m_bytesLost += m_rxHeld.size();
                m_rxHeld.clear();
            }
            if (m_rxHeld.size() < m_rxCapacity)
                m_rxHeld.append(chunk.bytes.at(chunk.taken));
            else
                ++m_bytesLost;
            if (++chunk.taken == chunk.bytes.size())
                m_inbound.pop_front();
            continue;
        }
        if (m_rxObeyed > 0) {
            // The replies have left: the line's bytes leave the buffer.
            m_rxHeld.remove(0, m_rxObeyed);
            m_rxObeyed = 0;
            continue;
        }
        // end is the length of the line, after also counts the line ends behind it: GETVER; with
        // CR LF gives 7 and 9.
        qsizetype end = 0;
        while (end < m_rxHeld.size() && m_rxHeld.at(end) != '\r' && m_rxHeld.at(end) != '\n')
            ++end;
        qsizetype after = end;
        while (after < m_rxHeld.size() && (m_rxHeld.at(after) == '\r' || m_rxHeld.at(after) == '\n'))
            ++after;
        // Line ends with no text before them, such as an LF that came after its CR was taken, are
        // dropped at no cost in time.
        if (end == 0) {
            m_rxHeld.remove(0, after);
            continue;
        }
        // Set before handleLine, because the replies it queues call scheduleNext, which reads this
        // through bufferedTakeNs. The bytes stay in the buffer and take up room until the replies
        // have left.
        m_rxObeyed = after;
        handleLine(m_rxHeld.left(end), m_rxClockNs);
        if (!isRunning())
            return;
    }
}

// When the device next frees its buffer of the line it obeys, or takes the next line.
qint64 VirtualTracker::bufferedTakeNs() const
{
    // m_txFreeNs is when the last queued reply byte leaves; a line that got no reply has nothing
    // to wait for, so its bytes are freed at m_rxClockNs.
    if (m_rxObeyed > 0)
        return std::max(m_rxClockNs, m_txFreeNs);
    if (m_rxHeld.contains('\r') || m_rxHeld.contains('\n'))
        return m_rxClockNs;
    return LLONG_MAX;
}

void VirtualTracker::scheduleNext()
{
    if (!isRunning())
        return;
    qint64 next = LLONG_MAX;
    // In buffered mode this wakes only at the chunk's last byte; serviceBuffered then plays the
    // earlier bytes at their own times.
    if (!m_inbound.empty())
        next = m_inbound.front().dueNs;
    if (m_rxCapacity > 0)
        next = std::min(next, bufferedTakeNs());
    if (!m_outbound.empty())
        next = std::min(next, m_outbound.front().dueNs);
    if (next == LLONG_MAX)
        m_timer->disarm();
    else
        m_timer->armAt(next);
}

void VirtualTracker::writeMaster()
{
    if (!isRunning())
        return;
    while (!m_writeBacklog.isEmpty()) {
        const ssize_t n = ::write(m_master, m_writeBacklog.constData(), size_t(m_writeBacklog.size()));
        if (n <= 0)
            break;
        m_bytesOut += n;
        m_writeBacklog.remove(0, n);
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_writeBacklog.isEmpty());
}

void VirtualTracker::handleLine(const QByteArray& raw, qint64 arrivedNs)
{
    const QString line = Cp1251::decode(raw);
    m_received.append(line);
    Q_EMIT lineReceived(line);
    // Replies are timed from when the line arrived on the wire, not from when this process got
    // round to it, so a late wake-up here does not stretch the exchange.
    const qint64 ready = arrivedNs + m_latencyNs;
    // A piece after the last ";" is an unfinished command, which the device ignores.
    const QStringList pieces = line.split(QLatin1Char(';'));
    // The last piece is left out of the loop: GETVER;GETPARAM 5 runs GETVER alone, and a line
    // without any ";" runs nothing.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        handleCommand(pieces.at(i), ready);
}

void VirtualTracker::handleCommand(const QString& command, qint64 readyNs)
{
    qsizetype begin = 0;
    while (begin < command.size() && command.at(begin).isSpace())
        ++begin;
    const QString text = command.mid(begin);
    if (text.isEmpty())
        return;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString keyword = (blank < 0 ? text : text.left(blank)).toLower();
    const QString rest = blank < 0 ? QString() : text.mid(blank + 1);

    if (keyword == QLatin1String("tpass:")) {
        // The right password gets no reply; a wrong one also locks a tracker that was unlocked.
        m_unlocked = rest.trimmed() == m_password;
        if (!m_unlocked)
            reply(QStringLiteral("ERROR: wrong password"), readyNs);
        return;
    }
    if (m_passwordRequired && !m_unlocked) {
        reply(QStringLiteral("ERROR: password required"), readyNs);
        return;
    }
    if (keyword == QLatin1String("getparam")) {
        const QString id = upperAscii(rest.trimmed());
        if (m_silentIds.contains(id) || m_silentOnceIds.removeOne(id))
            return;
        if (m_invalidIds.contains(id) || !m_params.contains(id)) {
            reply(QStringLiteral("Invalid param ID: ") + replyId(rest.trimmed()), readyNs);
            return;
        }
        reply(QStringLiteral("Param ID: %1 Val: %2").arg(replyId(id), m_params.value(id).value), readyNs);
        return;
    }
    if (keyword == QLatin1String("setparam")) {
        // The id ends at the first blank and the rest, blanks included, is the value: setparam AB
        // x y writes "x y" to AB. Without a blank the value is empty.
        const qsizetype idEnd = rest.indexOf(QLatin1Char(' '));
        const QString rawId = idEnd < 0 ? rest : rest.left(idEnd);
        const QString id = upperAscii(rawId);
        const QString value = m_storedValues.contains(id) ? m_storedValues.value(id)
                              : idEnd < 0                 ? QString()
                                                          : rest.mid(idEnd + 1);
        if (m_silentIds.contains(id) || m_silentOnceIds.removeOne(id))
            return;
        if (m_invalidIds.contains(id) || !m_params.contains(id)) {
            reply(QStringLiteral("Invalid param ID: ") + replyId(rawId), readyNs);
            return;
        }
        if (m_refusedValueIds.contains(id)) {
            reply(QStringLiteral("Invalid value ID: ") + replyId(id), readyNs);
            return;
        }
        if (!m_staleWriteIds.contains(id))
            m_params[id].value = value;
        reply(QStringLiteral("Param ID: %1 New Val: %2").arg(replyId(id), value), readyNs);
        return;
    }
    if (keyword == QLatin1String("getver")) {
        const QString fw = m_firmware.isEmpty() ? m_model.firmware : m_firmware;
        reply(m_model.versionReply.arg(fw), readyNs);
        reply(QStringLiteral("<%1, %2, 25001, 1A2B, internet.example, 3, 0>").arg(m_imei, fw), readyNs);
        return;
    }
    if (keyword == QLatin1String("flush"))
        return;
    if (const std::optional<QuickCommand> quick = CommandTable::findByKeyword(keyword)) {
        reply(quick->trackerReply, readyNs);
        // A device that restarts asks for the password again.
        if (keyword == QLatin1String("cpureset"))
            m_unlocked = false;
        return;
    }
    reply(QStringLiteral("Unknown command: ") + keyword, readyNs);
}

QString VirtualTracker::replyId(const QString& id) const
{
    return m_lowerCaseIds ? id.toLower() : id;
}

void VirtualTracker::reply(const QString& text, qint64 readyNs)
{
    // A command still takes effect; its answer alone is dropped, with no time spent on the line.
    if (m_repliesLost)
        return;
    QByteArray bytes = Cp1251::encode(text);
    switch (m_lineEnd) {
    case LineEnd::CrLf:
        bytes.append("\r\n");
        break;
    case LineEnd::Cr:
        bytes.append('\r');
        break;
    case LineEnd::Lf:
        bytes.append('\n');
        break;
    }
    std::vector<QByteArray> pieces;
    if (m_split) {
        for (qsizetype at = 0; at < bytes.size();) {
            // Pieces of 1 to 8 bytes, as bounded(8) gives 0 to 7; the last is cut to what is left.
            const qsizetype n = std::min<qsizetype>(bytes.size() - at, 1 + qsizetype(m_random.bounded(8)));
            pieces.push_back(bytes.mid(at, n));
            at += n;
        }
    } else {
        pieces.push_back(bytes);
    }
    for (const QByteArray& piece : pieces) {
        // A reply waits for the one before it to leave, so replies never overlap or change order.
        // At 115200 baud, 20 bytes ready on an idle line are due 1736100 ns later; with neither
        // pacing nor splitting they are due as soon as they are ready.
        qint64 due = std::max(readyNs, m_txFreeNs);
        if (m_baud > 0)
            due += piece.size() * nsPerByte();
        else if (m_split)
            due += kSplitGapNs;
        m_txFreeNs = due;
        m_outbound.push_back(Chunk{piece, due});
    }
    scheduleNext();
}

} // namespace zr
