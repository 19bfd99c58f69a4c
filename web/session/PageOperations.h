// A person's operation sent by the page, checked and run on the model through the controls'
// person-level operations (UserType, UserFocus, UserClick ...), never their setters.
#pragma once

#include <QJsonObject>
#include <QString>

namespace rqm::web {

class FormMirror;

// The longest text one operation may type or paste.
inline constexpr int kMaxTypedChars = 4000;

// Runs `op` on the form it names; returns why it was refused (an unknown form, control or
// operation, one the control does not take, a form behind a modal one, oversized input), or
// an empty text when it ran. A refused operation changes nothing.
QString applyOperation(const QJsonObject& op, FormMirror& mirror);

}  // namespace rqm::web
