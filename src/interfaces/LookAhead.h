#pragma once

// Reading ahead the records a list's rows name. A painted row shows its
// provider's, customer's or store room's name or its ware's texts, and each
// record looked up alone is a round trip to the server; the rows a list has
// just read, or the rows about a row shown, name their records in one
// statement a kind, into the same session cache the single look-up fills,
// so that painting asks the server nothing.

#include <QList>

#include "core/Interfaces.h"

// What else than organisations a list's rows name and the book reads ahead
// (negative: no organisation type is).
inline constexpr int kLookAheadCapitalAccount = -2;
inline constexpr int kLookAheadWare = -3;

struct IElementLookAhead : IInterface {
    ZELVO_INTERFACE(IInterface, "{F1960A7F-02FB-4A43-82F3-8A8784476D7A}");
    // The records of the organisation type (as IZelvoAccountBookElement's
    // GetOrgan numbers them: 0 customer, 2 provider, 3 cooperating unit, 4
    // store room, 101 department), of kLookAheadCapitalAccount or of
    // kLookAheadWare with these IDs, read in one statement unless the
    // session has them already. An ID the book has no record of is
    // remembered as absent, so that it is not asked again. A failed read is
    // no error here: the single look-up then asks on its own.
    virtual void LookUpAhead(int organType, const QList<TGUID>& ids) = 0;
};
