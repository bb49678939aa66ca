/*
 * Fills the generated form with the product's name, version and addresses, and turns four of its
 * labels into links. The texts are set in one lambda given to keepTranslated, while fonts, colours
 * and visibility are set once in the constructor. A click reaches eventFilter, which picks the
 * address by label and passes it through open to m_openUrl, a replaceable function that starts out
 * as the desktop's handler.
 */
#include "ui/dialogs/AboutDialog.h"

#include "ui/ProductLogo.h"
#include "ui/ProjectLinks.h"
#include "ui/Retranslation.h"
#include "ui_AboutDialog.h"

#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QScreen>

namespace zr {

UrlOpener DesktopUrlOpener()
{
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

AboutDialog::AboutDialog(const QString& programVersion, const ProjectLinks& links, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>()), m_links(links), m_openUrl(DesktopUrlOpener())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_ui->ProgramIcon->setPixmap(ProductLogo(56));
    QFont productFont = m_ui->ProductName->font();
    productFont.setBold(true);
    productFont.setPixelSize(19);
    m_ui->ProductName->setFont(productFont);
    QFont bold = m_ui->CompanyName->font();
    bold.setBold(true);
    m_ui->CompanyName->setFont(bold);

    // The memo takes the dialog's button colour as its background, so it reads as part of the box
    // and not as an input field.
    QPalette memoPalette = m_ui->Memo->palette();
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    m_ui->Memo->setPalette(memoPalette);
    // The version is captured by value because the lambda may run after the constructor's argument
    // is gone. retranslateUi comes first, as it would overwrite texts set before it.
    keepTranslated(this, [this, programVersion] {
        m_ui->retranslateUi(this);
        m_ui->Version->setText(programVersion);
        const QString about = tr("ZRxxx Configurator — свободный инструмент настройки GPS-трекеров.");
        // The addresses and the text are escaped because setHtml would read "<" or "&" in them as
        // markup.
        m_ui->Memo->setHtml(
            m_links.issueTracker.isEmpty()
                ? QStringLiteral("<p align=\"center\">%1</p>").arg(about.toHtmlEscaped())
                : tr("<p align=\"center\">%1<br>Вопросы, пожелания и сообщения об ошибках принимаются на странице "
                     "проекта:<br>%2</p>")
                      .arg(about.toHtmlEscaped(), m_links.issueTracker.toHtmlEscaped()));
        m_ui->Label5->setText(m_links.issueTracker);
        m_ui->Label7->setText(m_links.homePage);
    });
    for (QLabel* link : {m_ui->Label3, m_ui->Label4, m_ui->Label5, m_ui->Label7})
        makeLink(link);
    for (QWidget* home : {static_cast<QWidget*>(m_ui->Label3), static_cast<QWidget*>(m_ui->Label6),
                          static_cast<QWidget*>(m_ui->Label7)})
        home->setVisible(!m_links.homePage.isEmpty());
    m_ui->Label4->setVisible(!m_links.issueTracker.isEmpty());
    m_ui->Label5->setVisible(!m_links.issueTracker.isEmpty());

    // The designed size is the least the box takes; larger fonts or scales widen it to its texts.
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(298, 332)));
    resize(minimumSize());
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::setVisible(bool visible)
{
    // Only the change from hidden to shown places the dialog; a repeated call leaves it where the
    // user has moved it.
    if (visible && !isVisible()) {
        const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
        // Laid out and moved before it shows, so the dialog does not place itself over its parent.
        layout()->activate();
        // The available area leaves out task bars. A 298 by 332 box in an area of 1920 by 1040 at
        // the origin has its centre put at (959, 519) and its corner at (811, 354).
        QRect bounds(QPoint(), size());
        bounds.moveCenter(shownOn->availableGeometry().center());
        move(bounds.topLeft());
    }
    QDialog::setVisible(visible);
}

void AboutDialog::makeLink(QLabel* label)
{
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);
    label->setCursor(Qt::PointingHandCursor);
    // A plain label has no clicked signal, so the dialog watches its mouse events; a label styled
    // here also needs a branch in eventFilter.
    label->installEventFilter(this);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the left button's release and still hands the event on, so the label's own handling
    // is kept.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_ui->Label3 || watched == m_ui->Label7)
            open(m_links.homePage);
        else if (watched == m_ui->Label4 || watched == m_ui->Label5)
            open(m_links.issueTracker);
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::open(const QString& address)
{
    if (!address.isEmpty())
        m_openUrl(QUrl(address));
}

} // namespace zr
