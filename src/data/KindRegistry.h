#pragma once

// The kinds of one family registered so far (basic-data kinds, voucher
// kinds), each once, in registration order. A kind registers its
// description where it is defined; the description must live as long as
// the program. Tests run the family's statements over every registered kind.

#include <QList>

template <class Kind>
struct TKindRegistry {
    static QList<const Kind*>& Kinds()
    {
        static QList<const Kind*> kinds;
        return kinds;
    }
    // Returns the kind, so a description can register itself where it is
    // defined.
    static const Kind* Register(const Kind* kind)
    {
        if (kind && !Kinds().contains(kind)) Kinds().append(kind);
        return kind;
    }
};
