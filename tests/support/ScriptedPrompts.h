#pragma once

#include "ui/OperatorPrompts.h"

#include <QQueue>
#include <QStringList>

namespace zr::test {

// Answers the window's prompts from a script and records what was asked, so a GUI test
// never blocks on a modal box. An unscripted question is answered with `fallbackAnswer`,
// an unscripted file dialog is cancelled.
class ScriptedPrompts final : public OperatorPrompts
{
public:
    void information(QWidget*, const QString& text) override { messages.append(text); }
    void warning(QWidget*, const QString& text) override { warnings.append(text); }
    Answer question(QWidget*, const QString& text, bool) override
    {
        questions.append(text);
        return answers.isEmpty() ? fallbackAnswer : answers.dequeue();
    }
    QString openFileName(QWidget*, const FileRequest& request) override
    {
        fileRequests.append(request);
        return openPaths.isEmpty() ? QString() : openPaths.dequeue();
    }
    QString saveFileName(QWidget*, const FileRequest& request) override
    {
        fileRequests.append(request);
        return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }

    QQueue<Answer> answers;
    Answer fallbackAnswer = Answer::No;
    QQueue<QString> openPaths;
    QQueue<QString> savePaths;

    QStringList messages;
    QStringList warnings;
    QStringList questions;
    QList<FileRequest> fileRequests;
};

} // namespace zr::test
