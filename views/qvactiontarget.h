#pragma once

class QObject;
class QString;

// What a command button needs of the object that carries out its command.
class QVActionTarget
{
public:
    virtual ~QVActionTarget();

    // Carries out the command named by the message ("QVL.AddRecord"); the sender is the
    // button, a reference that owns nothing.
    virtual void PerformAction(QObject *sender, const QString &message) = 0;
};
