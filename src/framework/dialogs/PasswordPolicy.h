#pragma once

// The checks the password dialogs run on a new password before the caller
// stores its digest.

#include <QString>

// The built-in list of passwords too simple to allow: sorted entries, each
// followed by CR LF.
const QString& SimplePasswordList();

// True when the password followed by CR LF occurs, with case, in the list:
// an entry or the trailing part of one.
bool IsSimplePassword(const QString& password);

// The message refusing a new password and its repetition under a policy
// level (1: at least four characters and not simple, 2: at least six and not
// simple, anything else: only the repetition); empty when both pass.
QString CheckNewPassword(const QString& password, const QString& repeated, int policyLevel);
