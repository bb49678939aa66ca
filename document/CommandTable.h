#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace zr {

// One quick command: a button of the window's command column that sends one fixed command.
struct QuickCommand
{
    QString action;       // the window action's object name ("AGetStatus"), by which the engine runs the command
    QString caption;      // the action's caption
    const char* hint;     // the action's hint, untranslated; CommandTable::hint() gives it translated
    QString command;      // sent after the password command
    bool replyRecognised; // the receiver knows the answer, so it shows in the device-replies log too
    // What the virtual tracker answers. Empty: the tracker answers the command as what it is
    // (a "setparam" is answered as every other one).
    QString trackerReply;
    // What it does cannot be undone (erased records, a restart): the window asks first.
    bool needsConfirmation = false;
};

// The quick commands in the order of the window's command column: the one place their
// captions, hints and command texts are written. The window names their buttons.
class CommandTable final
{
public:
    static QList<QuickCommand> rows();
    static std::optional<QuickCommand> find(const QString& action);
    // The row whose command the line's first word names ("getstatus", "GETFUEL"), ignoring
    // letter case; the "setparam" rows are never found this way.
    static std::optional<QuickCommand> findByKeyword(const QString& keyword);
    static QString hint(const QuickCommand& row);

    // Appends a row. Meant for tests: call it before the window or a tracker is made.
    static void add(QuickCommand row);
};

} // namespace zr
