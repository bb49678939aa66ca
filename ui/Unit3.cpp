/*
 * Shows the program's name, version and project links in a modest fixed-size dialog and opens a
 * link when its label is clicked. The links are plain labels made by makeLink(), which installs
 * the dialog as their event filter. A left-button release reaches eventFilter(), which picks a
 * handler by the label's object name, and the handler passes a URL from ProjectLinks to m_openUrl.
 * That member starts as the desktop opener, so the links work as soon as the dialog is built.
 */
#include "ui/Unit3.h"

#include "ui/ProductLogo.h"
#include "ui/ProjectLinks.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zr {

// The lambda captures nothing, so it may outlive whoever asked for it.
UrlOpener DesktopUrlOpener()
{
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

TAboutBox::TAboutBox(const QString& programVersion, QWidget* parent) : QDialog(parent), m_openUrl(DesktopUrlOpener())
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(298, 332);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProductLogo(56));
    icon->setCursor(Qt::PointingHandCursor);
    icon->setAlignment(Qt::AlignCenter);

    auto* product = new QLabel(tr("ZRXXX Configurator"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont productFont = product->font();
    productFont.setBold(true);
    productFont.setPixelSize(19);
    product->setFont(productFont);
    product->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(programVersion, panel);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignCenter);

    auto* maker = new QLabel(tr("Проект ZRxxx Configurator"), panel);
    maker->setObjectName(QStringLiteral("CompanyName"));
    QFont bold = maker->font();
    bold.setBold(true);
    maker->setFont(bold);
    maker->setAlignment(Qt::AlignCenter);

    auto* label1 = new QLabel(tr("GPS мониторинг транспорта"), panel);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    auto* label2 = new QLabel(tr("Конфигуратор  для трассеров компаний:"), panel);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignCenter);

    // makeLink() creates the label as a child of the dialog; adding it to the panel's layout below
    // moves it under the panel. The event filter stays installed through that change of parent.
    QLabel* label3 = makeLink("Label3", tr("Домашняя страница проекта"));
    QLabel* label4 = makeLink("Label4", tr("Сообщить об ошибке"));

    auto* memo = new QTextEdit(panel);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    QPalette memoPalette = memo->palette();
    // Base is the background a text edit paints; taking the dialog's button colour makes the
    // read-only text look like part of the panel, not an input field.
    memoPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    memo->setPalette(memoPalette);
    // The address is inserted after translation, so translators only have to keep %1. It is
    // escaped because the result is parsed as HTML: an & in it has to arrive as &amp;. Here it is
    // plain text; the clickable copy is Label5.
    memo->setHtml(tr("<p align=\"center\">ZRxxx Configurator — свободный инструмент настройки GPS-трекеров."
                     "<br>Вопросы, пожелания и сообщения об ошибках принимаются на странице проекта:"
                     "<br>%1</p>")
                      .arg(ProjectLinks::issueTracker().toHtmlEscaped()));

    QLabel* label5 = makeLink("Label5", ProjectLinks::issueTracker());
    auto* label6 = new QLabel(tr("наши координаты: "), panel);
    label6->setObjectName(QStringLiteral("Label6"));
    QLabel* label7 = makeLink("Label7", ProjectLinks::homePage());
    auto* coordinates = new QHBoxLayout;
    coordinates->addStretch(1);
    coordinates->addWidget(label6);
    coordinates->addWidget(label7);
    coordinates->addStretch(1);

    auto* inner = new QVBoxLayout(panel);
    inner->setSpacing(3);
    inner->addWidget(icon);
    inner->addWidget(product);
    inner->addWidget(version);
    inner->addWidget(maker);
    inner->addWidget(label1);
    inner->addWidget(label2);
    inner->addWidget(label3);
    inner->addWidget(label4);
    // Only the memo has a stretch factor, so it takes the height the other rows leave in the
    // fixed-size window.
    inner->addWidget(memo, 1);
    inner->addWidget(label5);
    inner->addLayout(coordinates);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

// The name is more than a label for lookup: eventFilter() chooses the action by it, so a new link
// also needs a branch there. Without one it looks clickable but does nothing.
QLabel* TAboutBox::makeLink(const char* name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);
    label->setCursor(Qt::PointingHandCursor);
    label->setAlignment(Qt::AlignCenter);
    label->installEventFilter(this);
    return label;
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    // Releases of other buttons fall through without opening anything.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QString name = watched->objectName();
        if (name == QLatin1String("Label3"))
            Label3Click();
        else if (name == QLatin1String("Label4"))
            Label4Click();
        else if (name == QLatin1String("Label5"))
            Label5Click();
        else if (name == QLatin1String("Label7"))
            Label7Click();
    }
    // The event is passed on even after a link was opened, so the label still gets its normal
    // handling.
    return QDialog::eventFilter(watched, event);
}

// The four handlers share two targets: Label3 and Label7 open the home page, Label4 and Label5 the
// issue tracker.
void TAboutBox::Label3Click()
{
    m_openUrl(QUrl(ProjectLinks::homePage()));
}

void TAboutBox::Label4Click()
{
    m_openUrl(QUrl(ProjectLinks::issueTracker()));
}

void TAboutBox::Label5Click()
{
    m_openUrl(QUrl(ProjectLinks::issueTracker()));
}

void TAboutBox::Label7Click()
{
    m_openUrl(QUrl(ProjectLinks::homePage()));
}

} // namespace zr
