#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QTextEdit;

namespace zr {

using UrlOpener = std::function<void(const QUrl&)>;

// The default way to follow a link: the desktop's handler; failures are not reported.
UrlOpener DesktopUrlOpener();

class TAboutBox final : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(const QString& programVersion, QWidget* parent = nullptr);

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label7Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* makeLink(const char* name, const QString& text);

    UrlOpener m_openUrl;
};

} // namespace zr
