#pragma once

// Registers the service voucher kinds (intake cards, repair dispatches)
// with the product book: their managers become the book's top objects at
// the next log-in, and their rows can be made by class name.
void RegisterServiceVoucherKinds();
