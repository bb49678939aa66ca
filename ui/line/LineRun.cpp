/*
 * Checks everything a run needs, then creates and starts one port object for each chosen port and
 * keeps the run's clock. prepare() stores the settings, the configuration and the units' values in
 * members, and start() hands them to the ports, partly as pointers, so they must stay unchanged
 * while the run lasts. Ports report their end through signals; when the last one has, the run
 * stops its clock and emits finished().
 */
#include "ui/line/LineRun.h"

#include "document/ConfigFileReader.h"
#include "document/ConfigNames.h"
#include "document/DocumentCheck.h"
#include "settings/AppPaths.h"
#include "settings/Journal.h"
#include "ui/line/LinePort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zr {

namespace {

// At most this many of a file's problems are listed; the rest are counted.
constexpr int kProblemsShown = 10;

} // namespace

// The element is read for InvalidValue alone; the other kinds need no more than the id and the
// count.
QString LineRun::describe(const DocumentProblem& p)
{
    switch (p.kind) {
    case DocumentProblem::Kind::MalformedId:
        return tr("«%1»: не номер параметра (четыре шестнадцатеричные цифры)").arg(p.id);
    case DocumentProblem::Kind::DuplicateId:
        return tr("%1: номер встречается %2 раз").arg(p.id).arg(p.occurrences);
    case DocumentProblem::Kind::UnsafeValue:
        return tr("%1: значение содержит «;», CR или LF").arg(p.id);
    case DocumentProblem::Kind::InvalidValue:
        return tr("%1: значение «%2» недопустимо").arg(p.id, p.element->attribute(xml::ParamValue));
    }
    return p.id;
}

LineRun::LineRun(QObject* parent) : QObject(parent) {}

LineRun::~LineRun()
{
    // The ports are created without a parent, so this object owns them. Deleting one also closes
    // its serial link if it is open.
    qDeleteAll(m_ports);
}

Outcome LineRun::loadConfiguration(const QString& path)
{
    if (path.isEmpty())
        return Failure{tr("Не выбран файл конфигурации.")};
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return Failure{tr("Файл конфигурации %1 не найден или не читается.").arg(path)};
    const LoadResult loaded = ConfigFileReader::readFile(path, m_configuration);
    QStringList ids;
    if (loaded.ok())
        ConfigDocument::collectParams(m_configuration.rootElement(), ids);
    // A file that loads but holds no parameters is refused too, as there would be nothing to
    // write.
    if (!loaded.ok() || ids.isEmpty())
        return Failure{tr("%1 не является файлом конфигурации или не содержит параметров.").arg(path)};
    QList<DocumentProblem> problems = DocumentCheck::idProblems(m_configuration.rootElement());
    problems += DocumentCheck::valueProblems(m_configuration.rootElement());
    if (problems.isEmpty())
        return {};
    QStringList lines;
    for (int i = 0; i < problems.size() && i < kProblemsShown; ++i)
        lines.append(describe(problems.at(i)));
    // With 13 problems, ten are described and this line says that 3 more exist.
    if (problems.size() > kProblemsShown)
        lines.append(tr("и ещё %1").arg(problems.size() - kProblemsShown));
    return Failure{tr("Файл %1 не прошёл проверку, ничего не записано:\n%2").arg(path, lines.join(QLatin1Char('\n')))};
}

// Stops at the first failure. m_line and m_communication are set at the very end, so a refused
// call leaves the earlier ones, while the configuration and the units' values are already read
// into their members by then.
Outcome LineRun::prepare(const LineSettings& line, const CommunicationSettings& communication)
{
    if (m_running)
        return Failure{tr("Линия уже работает.")};
    if (line.ports.isEmpty())
        return Failure{tr("Не отмечен ни один порт.")};
    if (!CommunicationSettings::isSendablePassword(communication.DevPass))
        return Failure{tr("Пароль устройства содержит «;», CR или LF.")};
    if (Outcome loaded = loadConfiguration(line.configFile); !loaded)
        return loaded;
    // Cleared first, so a run without a values table does not take over the table of the run
    // before. The new table is loaded after the configuration because it is checked against it.
    m_unitValues.reset();
    if (!line.unitValues.isEmpty()) {
        Result<session::UnitValues> values = session::UnitValues::load(line.unitValues, m_configuration);
        if (!values)
            return Failure{tr("Значения устройств не приняты, ничего не записано:\n%1").arg(values.error())};
        m_unitValues = values.value();
    }
    if (const QString problem = Journal::locationProblem(line.journal); !problem.isEmpty())
        return Failure{tr("Журнал %1: %2").arg(Journal::shownLocation(line.journal), problem)};
    // Opened just to learn whether it can be; this object goes at return, and each port is given
    // the location instead.
    Journal journal;
    if (const Outcome opened = journal.open(line.journal); !opened)
        return Failure{tr("Журнал недоступен, линия не запущена: %1").arg(opened.error())};
    m_line = line;
    m_communication = communication;
    return {};
}

void LineRun::start()
{
    if (m_running)
        return;
    // The last run's ports are kept until now. Deleting them as they end would destroy a station
    // loop while it is still emitting its finished signal.
    qDeleteAll(m_ports);
    m_ports.clear();
    m_ended.clear();
    m_running = true;
    m_clock.start();
    LinePort::Setup setup;
    setup.configuration = &m_configuration;
    setup.configFile = m_line.configFile;
    // Points into the optional, so m_unitValues may not be reset during a run; prepare() refuses
    // to work then.
    setup.unitValues = m_unitValues ? &*m_unitValues : nullptr;
    setup.backupFolder = m_line.backupFolder.isEmpty() ? AppPaths::backupFolder() : m_line.backupFolder;
    setup.verify = m_line.verify;
    setup.station = m_line.station;
    setup.retries = m_line.retries;
    setup.requestsInFlight = m_line.requestsInFlight;
    setup.baudRate = m_communication.BaudRate;
    setup.password = m_communication.DevPass;
    setup.paramsCount = m_communication.ParamsCount;
    setup.paramsLen = m_communication.ParamsLen;
    setup.waitTime = m_communication.WaitTime;
    setup.journal = m_line.journal;
    setup.pollMs = m_pollMs;
    for (const QString& port : m_line.ports) {
        setup.port = port;
        auto* linePort = new LinePort(setup);
        m_ports.append(linePort);
        connect(linePort->loop(), &session::StationLoop::unitFinished, this, &LineRun::unitFinished);
        connect(linePort->loop(), &session::StationLoop::journalFailed, this, &LineRun::journalFailed);
        connect(linePort->loop(), &session::StationLoop::finished, this, [this, linePort] {
            // A set, so a port that reports twice counts once.
            m_ended.insert(linePort);
            portFinished();
        });
        Q_EMIT portAdded(linePort);
    }
    // Started in a second loop, when m_ports is complete. If the first of three ports ends at
    // once, portFinished() sees 1 of 3 and goes on; started inside the loop above, it would see 1
    // of 1 and end the run.
    for (LinePort* port : std::as_const(m_ports))
        port->start();
}

// m_running stays true here; it is cleared in portFinished() when the last port has reported.
void LineRun::stop()
{
    for (LinePort* port : std::as_const(m_ports))
        port->stop();
}

void LineRun::portFinished()
{
    // A port may end within its start (a port that cannot be opened): the run ends once every
    // port has started and ended.
    if (!m_running || m_ended.size() < m_ports.size())
        return;
    // The state and the time are settled before the signal, so a receiver sees isRunning() false
    // and the full time. An invalid clock keeps runningMs() from counting this run twice.
    m_running = false;
    m_ranMs += m_clock.elapsed();
    m_clock.invalidate();
    Q_EMIT finished();
}

// Pauses between runs do not count: after a run of 60000 ms and 5000 ms into the next, this gives
// 65000.
qint64 LineRun::runningMs() const
{
    return m_ranMs + (m_clock.isValid() ? m_clock.elapsed() : 0);
}

} // namespace zr
