#pragma once

// Registers the voucher kinds' classes with the product book: their
// managers become the book's top objects at the next log-in.
void RegisterVoucherKinds();
