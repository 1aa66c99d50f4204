#pragma once

#include <QPushButton>
#include <QString>

class QVActionTarget;

// A command button: each click sends its message to its target ("QVL.AddRecord" to the
// list that it adds to). Without a target a click does nothing.
class QVBevelButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVBevelButton)

public:
    explicit QVBevelButton(QWidget *parent = nullptr);

    // The target is a back reference: the window that places the button owns the target.
    void AttachTargetAndMessage(QVActionTarget *target, const QString &message);

private:
    QVActionTarget *myTarget = nullptr;
    QString myActionMessage;
};
