#include "platform/qtprompts.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

void QtPrompts::MsgBox(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

void QtPrompts::Notice(const QString &text, std::chrono::seconds shown)
{
    qWarning().noquote() << text;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
        QApplication::activeWindow());
    QTimer::singleShot(shown, &box, &QMessageBox::accept);
    box.exec();
}

void QtPrompts::MessageDialog(const QString &message, const QString &explanation)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), message,
        QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(explanation);
    box.exec();
}

void QtPrompts::Beep()
{
    QApplication::beep();
}

QString QtPrompts::SelectFolder(const QString &title)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title);
}

bool QtPrompts::OpenURL(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void QtPrompts::Quit(int code)
{
    // exit() before the loop has started is lost, so it is repeated from the loop.
    QCoreApplication::exit(code);
    QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}
