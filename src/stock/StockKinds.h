#pragma once

// Registers the stock report node and the stock lists (distribution,
// ledgers, one store room's stock) with the account book.
void RegisterStockKinds();
