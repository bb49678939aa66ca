#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zr {

// Every message box, question and file dialog of the window goes through this interface,
// so tests answer them by script and never block on a modal window.
class OperatorPrompts
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel,
        Ok,
    };

    struct FileRequest
    {
        QString title;
        QString directory;
        QString fileName;    // preset file name (save) or empty
        QStringList filters; // "ZR740 Config File (*.cf740)", ...
        int filterIndex = 0; // 0-based preselected filter
        QString defaultSuffix;
    };

    struct Question
    {
        QString text;
        bool withCancel = false; // Yes and No, and Cancel with this
        QString caption;         // empty: the program's name
        bool icon = true;        // the question mark
    };

    virtual ~OperatorPrompts() = default;

    // An information box with an OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // A warning/error box with an OK button.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    virtual Answer ask(QWidget* parent, const Question& question) = 0;
    // A question with Yes, No and, when withCancel is set, Cancel, captioned with the program's name.
    Answer question(QWidget* parent, const QString& text, bool withCancel)
    {
        return ask(parent, Question{text, withCancel, QString(), true});
    }
    // File dialogs: the chosen full path, or an empty text when the operator cancelled.
    virtual QString openFileName(QWidget* parent, const FileRequest& request) = 0;
    virtual QString saveFileName(QWidget* parent, const FileRequest& request) = 0;
};

} // namespace zr
