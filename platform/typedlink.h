#pragma once

#include <QString>
#include <QUrl>

// A link as a person types or pastes it, made into the link that is requested. A link that is
// already validly percent-encoded goes out as typed, up to the equivalent forms that every
// link takes on the way (an escape of a letter, digit or "-._~" as the character itself, hex
// digits in upper case). What an address bar would encode is encoded: blanks, characters
// beyond ASCII (as UTF-8), and a "%" that begins no escape, which becomes "%25" while the
// escapes beside it stay as they are. "#" begins the fragment, which is never sent.
class TypedLink final
{
public:
    static QUrl ToUrl(const QString &text);
};
