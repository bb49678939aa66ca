#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The tracker's command language as the tool speaks it. Every builder returns one command (or
// one line) WITHOUT the trailing CR LF; EncodeLine adds it when the line goes on the wire.
namespace zr::DeviceCommands {

inline constexpr char kPasswordPrefix[] = "TPASS: ";
// What the operator sees for any password: of one width, so that not even its length shows.
inline constexpr char kPasswordMask[] = "********";

QString passwordCommand(const QString& password);          // "TPASS: <password>;"
QString getParam(const QString& id);                       // "getparam <id>;"
QString setParam(const QString& id, const QString& value); // "setparam <id> <value>;", value as held
QString getVersion();                                      // "getver; flush;"
// The operator's text followed by ";" — a ";" the operator typed stays ("getver;" -> "getver;;").
QString customCommand(const QString& text);

// Pieces of the batched request lines. A read line is "getparam A;" followed by " getparam B;"
// pieces (leading blank); a write line concatenates "setparam A x;" pieces with nothing between.
QString readBatchPiece(const QString& id, bool firstOnLine);
QString writeBatchPiece(const QString& id, const QString& value);
QString readBatchLine(const QStringList& ids);
QString writeBatchLine(const std::vector<std::pair<QString, QString>>& idValues);

bool isPasswordCommand(const QString& line);
// The echo of a line as shown to the operator: a password command shows kPasswordMask for the
// password; any other line is returned unchanged.
QString maskedEcho(const QString& line);

// Wire bytes of one line: windows-1251 text plus CR LF. An embedded CR or LF would split the
// text into several device lines (a value from a file could smuggle in a second command), so
// each one is sent as a blank instead; everything else, ";" included, goes out unchanged.
QByteArray encodeLine(const QString& line);

} // namespace zr::DeviceCommands
