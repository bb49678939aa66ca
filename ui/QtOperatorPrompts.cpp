/*
 * Puts the program's questions and messages to the operator as modal Qt dialogs. Each method
 * builds its dialog on the stack and runs it with exec(), so the caller waits until the operator
 * has closed it. The message boxes swap the standard button texts for translated ones. Both file
 * dialogs are filled by prepareDialog() from the same kind of request, and a cancelled one gives
 * an empty string.
 */
#include "ui/QtOperatorPrompts.h"

#include "ui/ApplicationIdentity.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace zr {

namespace {

// A class of its own, so that lupdate files the texts under the context they are looked up by.
struct Text
{
    // The macro gives this plain struct a static tr(), so no object is needed to translate a
    // button text.
    Q_DECLARE_TR_FUNCTIONS(zr::QtOperatorPrompts)
};

QString caption()
{
    return productName();
}

void prepareDialog(QFileDialog& dialog, const OperatorPrompts::FileRequest& request)
{
    dialog.setWindowTitle(request.title);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    // The list goes in first because selectNameFilter() picks from the filters already set. With
    // three filters the indexes 0 to 2 count; -1 or 3 leaves the dialog's own choice.
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // Follows setDirectory(), so a bare name is taken within the requested folder.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

} // namespace

void QtOperatorPrompts::information(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, caption(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(Text::tr("OK"));
    box.exec();
}

void QtOperatorPrompts::warning(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption(), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(Text::tr("OK"));
    box.exec();
}

OperatorPrompts::Answer QtOperatorPrompts::ask(QWidget* parent, const Question& question)
{
    const bool withCancel = question.withCancel;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(question.icon ? QMessageBox::Question : QMessageBox::NoIcon,
                    question.caption.isEmpty() ? caption() : question.caption, question.text, buttons, parent);
    box.button(QMessageBox::Yes)->setText(Text::tr("Да"));
    box.button(QMessageBox::No)->setText(Text::tr("Нет"));
    if (withCancel) {
        box.button(QMessageBox::Cancel)->setText(Text::tr("Отмена"));
        // Escape and the box's close button act as this button: dismissing the box means Cancel
        // where that is offered and No otherwise.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setEscapeButton(QMessageBox::No);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

QString QtOperatorPrompts::openFileName(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent);
    prepareDialog(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // This mode allows one existing file, so the first selected entry is the whole choice.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QString QtOperatorPrompts::saveFileName(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent);
    prepareDialog(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The name may be new; for an existing file the dialog itself asks before it accepts.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace zr
