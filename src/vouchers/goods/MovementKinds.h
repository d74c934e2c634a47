#pragma once

// Why goods came into or went out of a store room: the movement kind every
// goods voucher and stock-journal row carries in CatalogIID. The GUIDs are
// stored in the books and read by reports and closings; they never change.

#include <QString>
#include <QStringList>

#include "core/Guid.h"

namespace movement {
inline constexpr TGUID kCreditPurchase = TGUID::literal("{876300FE-615E-491B-ABA7-C73306ECF289}");
inline constexpr TGUID kCashPurchase = TGUID::literal("{C4A2567A-5F44-46D1-B8C7-469E92925435}");
inline constexpr TGUID kWarrantyIn = TGUID::literal("{20C2ACD1-AF8B-4E91-8F4A-3388410D852C}");
inline constexpr TGUID kGiftIn = TGUID::literal("{75D14C8F-CE2E-487E-AA71-C2C8D2EA183C}");
inline constexpr TGUID kOpeningStock = TGUID::literal("{96FB4196-949F-403E-BC85-8BEACA448AA6}");
inline constexpr TGUID kCashSale = TGUID::literal("{300AA32E-A8B0-498C-885B-5022BA52927E}");
inline constexpr TGUID kCreditSale = TGUID::literal("{FA7C0096-3B02-4457-B0C3-799D0D128972}");
inline constexpr TGUID kGiftOut = TGUID::literal("{AACBCECD-BB4A-4E65-9BEA-5ADCFA4F12B8}");
inline constexpr TGUID kWarrantyOut = TGUID::literal("{0F10890D-8839-4D8A-9F15-309BD0A48043}");
inline constexpr TGUID kRepairUse = TGUID::literal("{12B6775E-2B01-4A15-B600-E004AD003683}");
inline constexpr TGUID kCompensationOut = TGUID::literal("{9D9BDC71-8D5E-44DE-9BB4-267D76F07B06}");
inline constexpr TGUID kOwnUse = TGUID::literal("{78A39CB6-159A-4F79-8C25-5187BF1FAA89}");
inline constexpr TGUID kStockCount = TGUID::literal("{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}");
inline constexpr TGUID kTransferIn = TGUID::literal("{424B1BFD-9B70-4657-8502-9732CC910804}");
inline constexpr TGUID kTransferOut = TGUID::literal("{DED2AEF7-FA57-463C-A385-DDB318125826}");
}  // namespace movement

// The kind's name into name; a GUID that is no movement kind leaves name as
// it was.
void GetCatalogName(const TGUID& catalogIID, QString& name);

// The items of the inbound entry form's kind list and their kinds: item
// 0-4 <-> the five inbound kinds; an unknown item gives the first kind, an
// unknown kind the first item.
QStringList InboundCatalogCaptions();
TGUID InboundCatalogOfItem(int item);
int InboundItemOfCatalog(const TGUID& catalogIID);
// The outbound form's seven items likewise (item 0: cash sale).
QStringList OutboundCatalogCaptions();
TGUID OutboundCatalogOfItem(int item);
int OutboundItemOfCatalog(const TGUID& catalogIID);
