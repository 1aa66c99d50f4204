#pragma once

#include <QWidget>

class QLabel;

// The "About Harrowin" window: the product's name, its release and its logo. It offers no
// commands. At most one window exists.
class AboutBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutBox)

public:
    AboutBox();
    ~AboutBox() override;

    // The one window, made when none is open; the caller shows it.
    static AboutBox *Get();

    // "Release 2.0.3 [12]" for the version 2.0.3 with the non-release number 12.
    static QString ReleaseText(int major, int minor, int bug, int nonRelease);

protected:
    // Paints the logo canvas.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StaticText4_Open();
    void Canvas1_Paint();

    QLabel *VersionText = nullptr;
    QWidget *LogoCanvas = nullptr;
};
