#include "device/ResponseDispatcher.h"

#include "base/LogSink.h"
#include "device/DeviceCommands.h"
#include "device/DeviceContext.h"
#include "device/ReplyAwaiter.h"
#include "document/ConfigNames.h"
#include "document/DeviceCatalogue.h"
#include "document/ParamIndex.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QMetaMethod>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>

namespace zr {

namespace {

// Device text is trimmed of everything up to the blank (CR, LF, tabs, blanks), nothing beyond:
// windows-1251 has a no-break space that must stay part of a value.
QString trimControl(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Thrown inside the handling of one line to leave it, and the lines after it, queued.
struct LineHandlingFailed
{
    QString reason;
    bool alreadyReported;
};

class HandlingGuard final
{
public:
    explicit HandlingGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~HandlingGuard() { m_flag = false; }
    HandlingGuard(const HandlingGuard&) = delete;
    HandlingGuard& operator=(const HandlingGuard&) = delete;

private:
    bool& m_flag;
};

constexpr qint64 kReadPiece = 64 * 1024;

QString replyPart(ReplyPart part, const ReplyMatch& match)
{
    switch (part) {
    case ReplyPart::None:
        return QString();
    case ReplyPart::Group1:
        return match.m1;
    case ReplyPart::WholeTrimmed:
        return trimControl(match.m0);
    case ReplyPart::WholeAsReceived:
        // The reply keeps its line end, so an empty line follows it in the replies log.
        return match.m0;
    case ReplyPart::BetweenBrackets: {
        const qsizetype open = match.m0.indexOf(QLatin1Char('<'));
        const qsizetype close = match.m0.lastIndexOf(QLatin1Char('>'));
        return match.m0.mid(open + 1, close - open - 1);
    }
    }
    return QString();
}

} // namespace

ResponseDispatcher::ResponseDispatcher(DeviceContext& context, LogSink& log, QObject* parent)
    : QObject(parent), m_context(context), m_log(log)
{
    ReplyGrammar::instance(); // compile the patterns now, not on the first reply
    connect(&context, &DeviceContext::connectionLost, this, [this] { m_assembler.discardPartialLine(); });
}

ResponseDispatcher::~ResponseDispatcher() = default;

bool ResponseDispatcher::storesValues() const
{
    return m_awaiter && m_awaiter->storesValues();
}

void ResponseDispatcher::setPassword(const QString& password)
{
    m_password = password;
    m_passwordNeedle = QLatin1String("TPASS: ") + password;
    m_passwordMask = QLatin1String(DeviceCommands::kPasswordPrefix) + QLatin1String(DeviceCommands::kPasswordMask);
}

QString ResponseDispatcher::deviceTypeText(int deviceType)
{
    const DeviceModel* model = DeviceCatalogue::model(deviceType);
    return model ? model->listText : QString();
}

QString ResponseDispatcher::maskSecrets(const QString& text) const
{
    if (m_password.isEmpty() || !ReplyGrammar::holds(text, m_passwordNeedle))
        return text;
    QString masked = text;
    masked.replace(m_passwordNeedle, m_passwordMask);
    return masked;
}

void ResponseDispatcher::readFrom(QIODevice& device, qint64 maxBytes)
{
    // Read in bounded pieces so that a flood without line ends never sits in memory at once.
    qint64 left = maxBytes < 0 ? std::numeric_limits<qint64>::max() : maxBytes;
    // The piece is read into a buffer kept from one read to the next: reading into a new one
    // would allocate the whole piece at every wake-up.
    if (m_readBuffer.size() < kReadPiece)
        m_readBuffer.resize(kReadPiece);
    while (left > 0) {
        const qint64 got = device.read(m_readBuffer.data(), std::min(left, kReadPiece));
        if (got <= 0)
            break;
        left -= got;
        const int dropped = m_assembler.append(QByteArrayView(m_readBuffer.constData(), got));
        for (int i = 0; i < dropped; ++i)
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Строка от устройства длиннее %1 байт отброшена").arg(m_assembler.maxLineLength()), true);
    }
    processPendingLines();
}

void ResponseDispatcher::receive(QByteArrayView bytes)
{
    const int dropped = m_assembler.append(bytes);
    for (int i = 0; i < dropped; ++i)
        m_log.write(LogChannel::Replies, LogKind::Error,
                    tr("Строка от устройства длиннее %1 байт отброшена").arg(m_assembler.maxLineLength()), true);
    processPendingLines();
}

bool ResponseDispatcher::processPendingLines()
{
    // The template loader may run an event loop that delivers more data: that data is queued
    // behind the line in hand and handled by this same loop.
    if (m_handling)
        return true;
    HandlingGuard guard(m_handling);
    QStringList& lines = m_assembler.ReceivedLines;
    bool handledAny = false;
    const auto announce = qScopeGuard([&] {
        if (handledAny)
            Q_EMIT linesHandled();
    });
    while (!lines.isEmpty()) {
        QString reason;
        bool reported = false;
        // A copy: data arriving while the line is handled may grow (and move) the queue.
        const QString line = lines.first();
        try {
            handleLine(line);
            lines.removeFirst();
            handledAny = true;
            continue;
        } catch (const LineHandlingFailed& failure) {
            reason = failure.reason;
            reported = failure.alreadyReported;
        } catch (const std::exception& e) {
            reason = QString::fromLocal8Bit(e.what());
        } catch (...) {
            reason = QString();
        }
        if (!reported)
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Ошибка при обработке ответа устройства: %1").arg(reason), true);
        Q_EMIT lineHandlingFailed(reason);
        return false;
    }
    return true;
}

void ResponseDispatcher::handleLine(const QString& line)
{
    const ReplyGrammar& grammar = ReplyGrammar::instance();
    const QString shown = maskSecrets(line);
    if (m_logFile)
        m_logFile->recordLine(trimControl(shown));
    const LogKind kind = grammar.contains(ReplyPattern::Error, line) ? LogKind::Error : LogKind::Reply;
    m_log.write(LogChannel::General, kind, shown, false);
    if (isSignalConnected(QMetaMethod::fromSignal(&ResponseDispatcher::lineReceived)))
        Q_EMIT lineReceived(trimControl(shown), kind == LogKind::Error);

    bool recognised = false;
    const std::shared_ptr<const ReplyRules> rules = grammar.rules();
    const quint64 lineChars = ReplyGrammar::charSet(line);
    for (const ReplyRule& rule : *rules) {
        if (rule.kind == ReplyPattern::Error)
            continue;
        // Const, so an empty list is never detached (which would allocate) to be iterated.
        const QList<ReplyMatch> matches = ReplyGrammar::findAll(rule, line, lineChars);
        for (const ReplyMatch& match : matches) {
            recognised = true;
            applyMatch(rule, match);
        }
    }
    if (!recognised) {
        const QString text = trimControl(shown);
        if (!text.isEmpty())
            Q_EMIT lineNotRecognised(text);
    }
}

ConfigElement* ResponseDispatcher::findParam(const QString& upperId)
{
    // Always the current document's index: the document may have been replaced during a wait.
    return m_context.document().findParam(upperId);
}

void ResponseDispatcher::logReply(const QString& text)
{
    m_log.write(LogChannel::Replies, LogKind::Reply, maskSecrets(text), true);
}

void ResponseDispatcher::flagStep()
{
    if (!m_context.templateOnIdentify())
        return;
    m_context.setTemplateOnIdentify(false);
    if (!m_templateLoader)
        return;
    if (!m_templateLoader(m_context.deviceType()))
        throw LineHandlingFailed{QString(), true};
}

void ResponseDispatcher::applyMatch(const ReplyRule& rule, const ReplyMatch& match)
{
    switch (rule.kind) {
    case ReplyPattern::ParamValue: {
        logReply(trimControl(match.m0));
        const QString id = ParamIndex::normalisedId(match.m1);
        if (id.isEmpty())
            return;
        ConfigElement* element = findParam(id);
        if (m_awaiter)
            m_awaiter->answered(id);
        if (!element)
            return;
        if (storesValues()) {
            if (element->attribute(xml::ParamValue) != match.m2) {
                element->setAttribute(xml::ParamValue, match.m2);
                m_context.setDocumentModified(true);
                Q_EMIT valueStored(id, match.m2);
            }
        } else {
            m_log.write(LogChannel::Replies, LogKind::Error,
                        tr("Получено значение параметра без запроса - <detail>%1").arg(id), true);
            m_log.write(LogChannel::Replies, LogKind::Operation, tr("Данное значение будет отброшено "), true);
        }
        return;
    }
    case ReplyPattern::ParamSet: {
        logReply(trimControl(match.m0));
        const QString id = ParamIndex::normalisedId(match.m1);
        if (!id.isEmpty()) {
            if (m_awaiter)
                m_awaiter->answered(id);
            Q_EMIT valueConfirmed(id, match.m2);
        }
        return;
    }
    case ReplyPattern::InvalidParamId: {
        logReply(trimControl(match.m0));
        const QString id = ParamIndex::normalisedId(match.m1);
        if (!id.isEmpty()) {
            if (m_awaiter)
                m_awaiter->unknownId(id);
            Q_EMIT idUnknown(id);
        }
        return;
    }
    case ReplyPattern::InvalidValue: {
        logReply(trimControl(match.m0));
        // The pattern has no group: the id is the four digits after its literal, which starts it.
        if (match.m0.startsWith(rule.literal))
            Q_EMIT valueRefused(ParamIndex::normalisedId(match.m0.mid(rule.literal.size(), 4)));
        return;
    }
    case ReplyPattern::Status:
    case ReplyPattern::Position:
    case ReplyPattern::InputsOutputs:
        logReply(trimControl(match.m0));
        return;
    case ReplyPattern::Version: {
        const VersionReply& version = rule.version;
        if (m_context.identityOnly()) {
            logReply(deviceTypeText(version.position) + QLatin1String(" - ") + replyPart(version.shown, match));
            if (version.firmware != ReplyPart::None)
                Q_EMIT firmwareReceived(replyPart(version.firmware, match));
            return;
        }
        m_context.setDeviceType(version.position);
        flagStep();
        logReply(deviceTypeText(m_context.deviceType()) + QLatin1String(" - ") + replyPart(version.shown, match));
        if (version.firmware != ReplyPart::None)
            Q_EMIT firmwareReceived(replyPart(version.firmware, match));
        return;
    }
    case ReplyPattern::IdentityBracketed:
    case ReplyPattern::IdentityLine:
        Q_EMIT imeiReceived(match.m1);
        logReply(deviceTypeText(m_context.deviceType()) + QLatin1String(" - ") + match.m1);
        return;
    case ReplyPattern::Error:
        return;
    }
}

} // namespace zr
