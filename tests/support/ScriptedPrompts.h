#pragma once

#include "ui/OperatorPrompts.h"

#include <QQueue>
#include <QStringList>

namespace zr::test {

// Answers the window's prompts from a script and records what was asked, so a GUI test never
// blocks on a modal box. An unscripted question is answered with `fallbackAnswer` (No where
// Cancel is not offered); an unscripted file dialog is cancelled.
class ScriptedPrompts final : public OperatorPrompts
{
public:
    void information(QWidget*, const QString& text) override { messages.append(text); }
    void warning(QWidget*, const QString& text) override { warnings.append(text); }
    Answer ask(QWidget*, const Question& question) override
    {
        const bool withCancel = question.withCancel;
        questions.append(question.text);
        asked.append(question);
        if (!answers.isEmpty())
            return answers.dequeue();
        return !withCancel && fallbackAnswer == Answer::Cancel ? Answer::No : fallbackAnswer;
    }
    QString openFileName(QWidget*, const FileRequest& request) override
    {
        fileRequests.append(request);
        openRequests.append(request);
        return openPaths.isEmpty() ? QString() : openPaths.dequeue();
    }
    QString saveFileName(QWidget*, const FileRequest& request) override
    {
        fileRequests.append(request);
        saveRequests.append(request);
        return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }

    QQueue<Answer> answers;
    Answer fallbackAnswer = Answer::No;
    QQueue<QString> openPaths;
    QQueue<QString> savePaths;

    QStringList messages;
    QStringList warnings;
    QStringList questions;
    QList<Question> asked;
    // Every file dialog in order, and each kind on its own.
    QList<FileRequest> fileRequests;
    QList<FileRequest> openRequests;
    QList<FileRequest> saveRequests;
};

} // namespace zr::test
