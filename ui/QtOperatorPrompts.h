#pragma once

#include "ui/OperatorPrompts.h"

namespace zr {

// The real dialogs: message boxes with Russian button texts and the platform file dialogs.
class QtOperatorPrompts final : public OperatorPrompts
{
public:
    void information(QWidget* parent, const QString& text) override;
    void warning(QWidget* parent, const QString& text) override;
    Answer ask(QWidget* parent, const Question& question) override;
    QString openFileName(QWidget* parent, const FileRequest& request) override;
    QString saveFileName(QWidget* parent, const FileRequest& request) override;
};

} // namespace zr
