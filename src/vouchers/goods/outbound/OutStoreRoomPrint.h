#pragma once

// What the outbound voucher prints, shows and exports: the goods engine's
// description of the kind, with the advertisement line and the signature row.

struct TGoodsPrintKind;

const TGoodsPrintKind* OutStoreRoomPrintKind();
