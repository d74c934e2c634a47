#pragma once

// The ware import: the spreadsheet's cells of a ware, with an opening
// quantity and a storage position per store room (the opening stock is
// booked as inbound journal rows of the movement kind 期初库存 in the
// transaction that inserts the ware), and the ware catalogue service as a
// second source.

#include "basic/BatchImport.h"

struct IWebSVRConnection;

// The catalogue answer may hold this many bytes and wares at most.
inline constexpr qsizetype kMaxCatalogueBytes = 16 * 1024 * 1024;
inline constexpr int kMaxCatalogueWares = 100000;

// The ware import kind (registered by RegisterWareImport).
const TImportKind* WareImportKind();
void RegisterWareImport();

// Reads the catalogue's XML answer into rows: each child element of the
// root one ware, by attribute. A document with a DTD, more than the limits
// or no XML at all is refused (false, the reason in error); an IID that does
// not parse refuses its row.
bool LoadWareCatalogueXml(TImportCollection* rows, const QByteArray& xml, QString& error);
// Asks the catalogue service at address ("host[:port]" or an https address)
// for the wares of the rows' folder and reads them; false when the request
// failed, its status is outside 200-300 or the answer is refused.
bool ReadWareCatalogue(IWebSVRConnection* web, TImportCollection* rows, const QString& address, QString& error);
